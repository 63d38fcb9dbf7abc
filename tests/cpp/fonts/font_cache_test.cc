// The extraction context's font cache: one build per font dictionary, names
// per resources dictionary, unresolved names retried.
#include "fonts/font_cache.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tressa::fonts
