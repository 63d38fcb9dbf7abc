// The extraction context's font cache: one build per font dictionary, names
// per resources dictionary, unresolved names retried.
#include "fonts/font_cache.h"

#include <gtest/gtest.h>

#include "testing/corpus.h"
#include "testing/extraction_fixtures.h"
#include "testing/pdf_writer.h"

namespace tressa::fonts {
using namespace tressa::base;
using namespace tressa::geometry;
using namespace tressa::document;
using namespace tressa::text;
using namespace tressa::content;
using namespace tressa::extract;

namespace {

namespace obj = testing::obj;

TEST(FontCacheTest, FontDictionaryIsBuiltOnceAcrossResources) {
  parser::PdfDoc doc;
  doc.objects[{5, 0}] = testing::fixed_width_font(500);
  doc.objects[{6, 0}] = testing::fixed_width_font(700);
  const model::Object page1 = obj::dict({{"Font", obj::dict({{"F1", obj::ref(5)}})}});
  const model::Object page2 =
      obj::dict({{"Font", obj::dict({{"A", obj::ref(5)}, {"F1", obj::ref(6)}})}});
  FontCache cache;
  DecodedStreamCache streams;
  FontNameIndex& names1 = cache.names_for(&page1);
  FontNameIndex& names2 = cache.names_for(&page2);
  EXPECT_EQ(cache.ensure_font(doc, streams, &page1, names1, "F1"), 0u);
  EXPECT_EQ(cache.ensure_font(doc, streams, &page2, names2, "A"), 0u);   // same dictionary
  EXPECT_EQ(cache.ensure_font(doc, streams, &page2, names2, "F1"), 1u);  // another one
  EXPECT_EQ(cache.ensure_font(doc, streams, &page1, names1, "F1"), 0u);
  ASSERT_EQ(cache.fonts.size(), 2u);
  EXPECT_EQ(cache.fonts[1].widths.at(65), 700);

  // A missing name gives nothing and is looked up again later.
  EXPECT_FALSE(cache.ensure_font(doc, streams, &page1, names1, "F9"));
  EXPECT_FALSE(names1.contains("F9"));
  EXPECT_FALSE(cache.ensure_font(doc, streams, nullptr, cache.names_for(nullptr), "F1"));
  const model::Object empty_fonts = obj::dict({{"Font", obj::dict({})}});
  EXPECT_FALSE(cache.ensure_font(doc, streams, &empty_fonts, cache.names_for(&empty_fonts), "F1"));
  // An empty font dictionary is still a font (with every default).
  const model::Object bare = obj::dict({{"Font", obj::dict({{"B", obj::dict({})}})}});
  EXPECT_EQ(cache.ensure_font(doc, streams, &bare, cache.names_for(&bare), "B"), 2u);
  EXPECT_EQ(cache.fonts[2].default_width, 1000);
}

TEST(FontCacheTest, FindsTheFontDictionaryOrNothing) {
  parser::PdfDoc doc;
  doc.objects[{1, 0}] = obj::dict({{"F1", obj::ref(2)}});
  doc.objects[{2, 0}] = obj::dict({{"FirstChar", obj::num(3)}});
  doc.objects[{3, 0}] = obj::dict({{"F1", obj::ref(4)}});
  doc.objects[{4, 0}] = obj::stream("", *obj::dict({{"FirstChar", obj::num(3)}}).as_dict());

  // Font dictionary and font entry reached through references.
  const model::Object found = obj::dict({{"Font", obj::ref(1)}});
  EXPECT_EQ(find_font_dictionary(doc, &found, "F1"), doc.find({2, 0}));

  const model::Object no_font[] = {
      obj::dict({}),
      obj::ref(1),  // the resources themselves are taken as given
      obj::dict({{"XObject", obj::dict({})}}),
      obj::dict({{"Font", obj::dict({})}}),
      obj::dict({{"Font", obj::ref(99)}}),
      obj::dict({{"Font", obj::dict({{"F1", obj::num(5)}})}}),
      obj::dict({{"Font", obj::dict({{"F1", obj::ref(99)}})}}),
      obj::dict({{"Font", obj::ref(3)}}),  // a stream is not a font dictionary
      obj::dict({{"Font", obj::dict({{"F2", obj::dict({})}})}}),
  };
  EXPECT_EQ(find_font_dictionary(doc, nullptr, "F1"), nullptr);
  for (size_t i = 0; i < std::size(no_font); ++i) {
    EXPECT_EQ(find_font_dictionary(doc, &no_font[i], "F1"), nullptr) << i;
  }
}

TEST(FontCacheTest, ProgramsAreReadWhenACodeNeedsThem) {
  // A Type 1 program in StandardEncoding; the ToUnicode map holds code 0x41
  // only, and "Widths" covers 0x27 to 0x41.
  std::optional<std::string> program =
      testing::read_file("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  if (!program) GTEST_SKIP() << "fonts-urw-base35 not installed";
  parser::PdfDoc doc;
  doc.objects[{4, 0}] = obj::stream("1 beginbfchar <41> <0042> endbfchar");
  doc.objects[{5, 0}] = obj::stream(*program);
  model::Array widths(0x41 - 0x27 + 1, obj::num(500));
  doc.objects[{6, 0}] = obj::dict({{"Subtype", obj::name("Type1")},
                                   {"FirstChar", obj::num(0x27)},
                                   {"Widths", model::Object(std::move(widths))},
                                   {"ToUnicode", obj::ref(4)},
                                   {"FontDescriptor", obj::dict({{"FontFile", obj::ref(5)}})}});
  const model::Object resources = obj::dict({{"Font", obj::dict({{"F1", obj::ref(6)}})}});
  FontCache cache;
  DecodedStreamCache streams;
  ASSERT_EQ(cache.ensure_font(doc, streams, &resources, cache.names_for(&resources), "F1"), 0u);
  const ResolvedFont& font = cache.fonts[0];
  EXPECT_TRUE(font.program_pending);
  EXPECT_FALSE(needs_program(font, CharCode{0x41, 1}));  // in the map and in Widths
  EXPECT_TRUE(needs_program(font, CharCode{0x27, 1}));   // not in the map
  EXPECT_TRUE(needs_program(font, CharCode{0x42, 1}));   // not in Widths

  cache.read_program(doc, streams, 0);
  EXPECT_FALSE(font.program_pending);  // the same reference sees the new build
  std::u32string text;
  code_text(font, CharCode{0x27, 1}, text);
  EXPECT_EQ(text, U"\u2019");  // quoteright in the program's encoding
  const ResolvedFont now = resolve_font(doc, *doc.resolve(obj::ref(6)).as_dict(), streams);
  EXPECT_EQ(font.simple_text, now.simple_text);
  EXPECT_EQ(font.fallback_widths, now.fallback_widths);
  EXPECT_EQ(glyph_width(font, 0x42), 667);  // B, from the program
}

}  // namespace
}  // namespace tressa::fonts
