/*
 * Tests the TrueType metrics reader at two levels: build_ttf_metrics_from_face on font files
 * installed on the system, and extract_ttf_metrics on font programs held in PDF objects. The face
 * tests open bytes through new_ft_library and open_ft_face, and some first patch the cmap encoding
 * records of the raw sfnt bytes to control which subtables the reader may use. The embedded tests
 * build a small PdfDoc by hand and, when a corpus is present, compare each simple WinAnsi TrueType
 * font's program widths with its own Widths array. A test whose font file is absent is skipped
 * rather than failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/stream_decode.h"
#include "fonts/standard_fonts.h"
#include "fonts/truetype_metrics.h"
#include "model/object.h"
#include "parser/parser.h"
#include "parser/pdf_doc.h"
#include "testing/corpus.h"
#include "testing/pdf_writer.h"

namespace tressa::fonts {
using namespace tressa::document;

namespace {

using model::Dictionary;
using model::Object;
using model::Reference;

// Fixed system paths: on a machine without these font packages, every test that loads from them is
// skipped.
const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
const std::string kUrwDir = "/usr/share/fonts/opentype/urw-base35/";

// GTEST_SKIP returns from the test body, so a missing file ends the whole test, including any
// later loop iterations; otherwise the variable holds the file's bytes.
#define LOAD_FONT_OR_SKIP(var, path)                               \
  const std::optional<std::string> var = testing::read_file(path); \
  if (!var) GTEST_SKIP() << "font not installed: " << (path)

// --- Reading and patching sfnt bytes ---------------------------------------

uint32_t get_u16(const std::string& b, size_t at) {
  // Reads big-endian, as sfnt integers are stored; bytes pass through uint8_t so that a char with
  // its high bit set does not sign-extend. The caller must keep at + 1 inside the buffer.
  return (uint8_t(b[at]) << 8) | uint8_t(b[at + 1]);
}
uint32_t get_u32(const std::string& b, size_t at) {
  return (get_u16(b, at) << 16) | get_u16(b, at + 2);
}
void put_u16(std::string& b, size_t at, uint32_t v) {
  // Writes the low 16 bits big-endian; the char conversions drop any higher bits of v.
  b[at] = char(v >> 8);
  b[at + 1] = char(v);
}

// Offset of a table in a single font file.
size_t table_offset(const std::string& font, std::string_view tag) {
  // In the sfnt header the table count sits at byte 4, and the 16-byte table records start at byte
  // 12, each with the tag in its first four bytes and the table's offset at +8.
  const uint32_t count = get_u16(font, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = 12 + 16 * i;
    if (std::string_view(font).substr(record, 4) == tag) return get_u32(font, record + 8);
  }
  // ADD_FAILURE marks the test failed but lets it run on, so the caller goes on reading from
  // offset 0.
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

// Rewrites the platform and encoding of every cmap encoding record, chosen
// by the format of the subtable the record points to.
std::string with_cmap_ids(std::string font,
                          const std::function<std::pair<int, int>(int format)>& ids_for) {
  // The cmap record count is at +2 and the 8-byte encoding records start at +4; each holds a
  // platform ID, an encoding ID and, at +4, the subtable offset from the start of cmap. The first
  // u16 of each subtable is its format.
  const size_t cmap = table_offset(font, "cmap");
  const uint32_t count = get_u16(font, cmap + 2);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t record = cmap + 4 + 8 * i;
    // ids_for sees only the format, so every subtable of one format gets the same IDs.
    const auto [platform, encoding] = ids_for(get_u16(font, cmap + get_u32(font, record + 4)));
    put_u16(font, record, platform);
    put_u16(font, record + 2, encoding);
  }
  // The font was taken by value, so the caller's bytes stay as they were and each case patches a
  // fresh copy.
  return font;
}

// Opens a fresh FreeType library and face on each call and returns nullopt when either one fails
// to open. Because face is declared after library, it is destroyed first.
std::optional<TtfMetrics> metrics_of(const std::string& bytes, long face_index = 0) {
  std::optional<FtLibrary> library = new_ft_library();
  if (!library) return std::nullopt;
  std::optional<FtFace> face = open_ft_face(library->get(), bytes, face_index);
  if (!face) return std::nullopt;
  return build_ttf_metrics_from_face(face->get());
}

// --- Metrics of a face ------------------------------------------------------

TEST(BuildTtfMetrics, ReadsDejaVuSans) {
  LOAD_FONT_OR_SKIP(font, kDejaVuDir + "DejaVuSans.ttf");
  const std::optional<TtfMetrics> metrics = metrics_of(*font);
  ASSERT_TRUE(metrics);
  // widths has one entry per single-byte code, 0 to 255, in the font's own units; glyph_scale
  // converts them, here 1/2048 for a 2048-unit em.
  ASSERT_EQ(metrics->widths.size(), 256u);
  EXPECT_EQ(metrics->glyph_scale, 1.0 / 2048);
  EXPECT_EQ(metrics->ascent, 1901);
  EXPECT_EQ(metrics->descent, -483);
  EXPECT_EQ(metrics->widths[' '], 651);
  EXPECT_EQ(metrics->widths['A'], 1401);
  EXPECT_EQ(metrics->widths[0x80], 1303);  // the glyph of U+20AC
  // Codes without a WinAnsi character have no width.
  for (int code : {0, 9, 31, 127, 129, 141, 143, 144, 157}) {
    EXPECT_EQ(metrics->widths[code], 0) << code;
  }
}

TEST(BuildTtfMetrics, MetricTwinsOfStandardFontsGiveTheirWidths) {
  // The URW fonts are metric-compatible with the standard fonts, so their
  // advances (1000 units per em) equal the built-in tables at codes 32 to
  // 126, except code 96, which the built-in tables give quoteleft's width.
  const std::pair<const char*, const char*> twins[] = {
      {"NimbusSans-Regular.otf", "Helvetica"},
      {"NimbusRoman-Regular.otf", "Times-Roman"},
      {"NimbusRoman-BoldItalic.otf", "Times-BoldItalic"},
      {"NimbusMonoPS-Regular.otf", "Courier"},
  };
  for (const auto& [file, standard_name] : twins) {
    LOAD_FONT_OR_SKIP(font, kUrwDir + file);
    const std::optional<TtfMetrics> metrics = metrics_of(*font);
    const std::optional<Base14Metrics> builtin = base14_metrics(standard_name);
    ASSERT_TRUE(metrics && builtin) << file;
    // 1000 units per em gives 0.001, so the widths compare directly with the built-in tables.
    EXPECT_EQ(metrics->glyph_scale, 0.001);
    for (int code = 32; code <= 126; ++code) {
      if (code == 96) continue;
      EXPECT_EQ(metrics->widths[code], builtin->widths[code]) << file << " code " << code;
    }
  }
}

TEST(BuildTtfMetrics, UsesOnlyUnicodeSubtablesOfTheTable) {
  LOAD_FONT_OR_SKIP(font, kDejaVuDir + "DejaVuSans.ttf");
  // Reference metrics from the unpatched font: every case below must keep these vertical metrics
  // and this scale, whatever the cmap says.
  const TtfMetrics original = *metrics_of(*font);
  using Ids = std::pair<int, int>;
  struct Case {
    const char* what;
    std::function<Ids(int)> ids_for;
    bool has_widths;
  };
  // The pairs are cmap platform/encoding IDs: 3/0 Windows symbol, 1/0 Mac Roman, 3/10 Windows
  // UCS-4, 0/x Unicode, 3/1 Windows BMP. Each lambda decides by subtable format, so a case can
  // expose one format as Unicode and mark the rest as symbol.
  const Case cases[] = {
      {"symbol subtables only",
       [](int) {
         return Ids{3, 0};
       },
       false},
      // The reader synthesises a Unicode map from glyph names for a font
      // without one; it is not a subtable of the table.
      {"Mac Roman subtables only",
       [](int) {
         return Ids{1, 0};
       },
       false},
      {"UCS-4 in format 4",
       [](int f) {
         // Format 4 marked as UCS-4 gives no widths, while format 12 marked the same way does, so
         // the case turns on the pairing of format and encoding and not on the IDs alone.
         return f == 4 ? Ids{3, 10} : Ids{3, 0};
       },
       false},
      {"UCS-4 in format 12",
       [](int f) {
         return f == 12 ? Ids{3, 10} : Ids{3, 0};
       },
       true},
      {"Unicode platform, any encoding",
       [](int f) {
         return f == 4 ? Ids{0, 5} : Ids{3, 0};
       },
       true},
      {"Windows Unicode BMP",
       [](int f) {
         return f == 4 ? Ids{3, 1} : Ids{3, 0};
       },
       true},
  };
  for (const Case& c : cases) {
    const std::optional<TtfMetrics> metrics = metrics_of(with_cmap_ids(*font, c.ids_for));
    ASSERT_TRUE(metrics) << c.what;
    EXPECT_EQ(metrics->ascent, original.ascent) << c.what;
    EXPECT_EQ(metrics->descent, original.descent) << c.what;
    EXPECT_EQ(metrics->glyph_scale, original.glyph_scale) << c.what;
    if (c.has_widths) {
      EXPECT_EQ(metrics->widths, original.widths) << c.what;
    } else {
      // With no usable subtable the result still has all 256 entries, each zero, rather than being
      // shorter.
      EXPECT_EQ(metrics->widths, std::vector<double>(256, 0.0)) << c.what;
    }
  }
  // A byte-code (format 6) subtable declared as Unicode is used as it stands:
  // ASCII letters are found, the euro sign is not.
  const std::optional<TtfMetrics> byte_table = metrics_of(with_cmap_ids(*font, [](int f) {
    return f == 6 ? Ids{3, 1} : Ids{3, 0};
  }));
  EXPECT_EQ(byte_table->widths['A'], original.widths['A']);
  EXPECT_EQ(byte_table->widths[0x80], 0);
}

// Each input must already fail at open_ft_face: empty bytes, a four-byte sfnt version with no
// table directory, 1000 filler bytes, and a collection header cut off after its version.
TEST(BuildTtfMetrics, BytesThatAreNotAFontDoNotParse) {
  std::optional<FtLibrary> library = new_ft_library();
  ASSERT_TRUE(library);
  for (const std::string& bytes : {std::string(), std::string("\x00\x01\x00\x00", 4),
                                   std::string(1000, '\x7f'), std::string("ttcf\0\1\0\0", 8)}) {
    EXPECT_FALSE(open_ft_face(library->get(), bytes, 0));
  }
}

// --- Embedded programs ------------------------------------------------------

TEST(ExtractTtfMetrics, ReadsTheFontFile2OfTheDescriptor) {
  LOAD_FONT_OR_SKIP(font, kDejaVuDir + "DejaVuSans.ttf");
  parser::PdfDoc doc;
  Dictionary program_dict;
  program_dict.set("Length1", Object(int64_t(font->size())));
  // Object 10 holds the raw program with Length1 set, 11 holds bytes that are not a font, and 12
  // holds a Flate-compressed copy of the same program, so that program must be decoded before it
  // is parsed.
  doc.objects[{10, 0}] = Object(model::Stream{*font, program_dict});
  doc.objects[{11, 0}] = Object(model::Stream{"not a font", {}});
  doc.objects[{12, 0}] = testing::obj::stream(
      testing::deflate(*font),
      testing::obj::dictionary({{"Filter", Object(model::Name{"FlateDecode"})}}));
  // Builds a descriptor whose given key refers to object number program, generation 0; varying the
  // key tests which font-file entries the reader accepts.
  auto descriptor_with = [](const char* key, uint32_t program) {
    Dictionary d;
    d.set("Type", Object(model::Name{"FontDescriptor"}));
    d.set(key, Object(Reference{program, 0}));
    return d;
  };
  doc.objects[{20, 0}] = Object(descriptor_with("FontFile2", 10));
  auto font_with_descriptor = [](Object descriptor) {
    Dictionary f;
    f.set("FontDescriptor", std::move(descriptor));
    return f;
  };

  // One cache serves every call in this test; the results must still equal the metrics read
  // straight from the raw file.
  DecodedStreamCache streams;
  const std::optional<TtfMetrics> expected = metrics_of(*font);
  // The descriptor may be a reference or inline, and the program raw or compressed; all three
  // forms give the same metrics.
  EXPECT_EQ(extract_ttf_metrics(doc, font_with_descriptor(Object(Reference{20, 0})), streams),
            expected);
  EXPECT_EQ(extract_ttf_metrics(doc, font_with_descriptor(Object(descriptor_with("FontFile2", 10))),
                                streams),
            expected);
  EXPECT_EQ(extract_ttf_metrics(doc, font_with_descriptor(Object(descriptor_with("FontFile2", 12))),
                                streams),
            expected);

  // Each entry must give nullopt. FontFile3 and FontFile point at the same valid program that the
  // passing cases use, so only the FontFile2 key is read. Dangling references, a descriptor that
  // is not a dictionary and a program that is not a font also give nullopt rather than an error.
  const std::pair<const char*, Dictionary> nothing[] = {
      {"no descriptor", Dictionary{}},
      {"FontFile3 only", font_with_descriptor(Object(descriptor_with("FontFile3", 10)))},
      {"FontFile only", font_with_descriptor(Object(descriptor_with("FontFile", 10)))},
      {"empty descriptor", font_with_descriptor(Object(Dictionary{}))},
      {"missing descriptor object", font_with_descriptor(Object(Reference{99, 0}))},
      {"descriptor not a dictionary", font_with_descriptor(Object(int64_t{20}))},
      {"program not a font", font_with_descriptor(Object(descriptor_with("FontFile2", 11)))},
      {"missing program", font_with_descriptor(Object(descriptor_with("FontFile2", 98)))},
  };
  for (const auto& [what, font_dict] : nothing) {
    EXPECT_EQ(extract_ttf_metrics(doc, font_dict, streams), std::nullopt) << what;
  }
}

// A simple TrueType font of a corpus document whose program gives widths.
struct EmbeddedFontCheck {
  size_t compared = 0;  // codes with a width both in the program and in "Widths"
  size_t agreeing = 0;  // ... that agree to within rounding
};

// Compares the program's widths, scaled to glyph units, with the font's own
// "Widths" for WinAnsi fonts, where both index the same characters.
std::optional<EmbeddedFontCheck> check_embedded_font(const parser::PdfDoc& doc,
                                                     const Dictionary& font,
                                                     DecodedStreamCache& streams) {
  // Only fonts with a TrueType subtype, an Encoding naming WinAnsiEncoding, an integer FirstChar
  // and a Widths entry take part; any other font gives nullopt and is not counted.
  const Object* subtype = font.find("Subtype");
  const Object* encoding = doc.get(font, "Encoding");
  const Object* first_char = font.find("FirstChar");
  if (!subtype || !subtype->is_name("TrueType") || !encoding ||
      !encoding->is_name("WinAnsiEncoding") || !first_char || !first_char->as_integer() ||
      !font.find("Widths")) {
    return std::nullopt;
  }
  const model::Array* widths = doc.get_array(font, "Widths");
  const std::optional<TtfMetrics> metrics = extract_ttf_metrics(doc, font, streams);
  if (!widths || !metrics) return std::nullopt;
  EmbeddedFontCheck check;
  for (size_t i = 0; i < widths->size(); ++i) {
    // Widths[i] describes code FirstChar + i, so with FirstChar 32 the width of code 65 sits at
    // index 33.
    const int64_t code = *first_char->as_integer() + static_cast<int64_t>(i);
    const std::optional<double> declared = (*widths)[i].as_number();
    // Codes outside one byte, entries that are not numbers, and zero or negative declared widths
    // are left out of the count.
    if (code < 0 || code > 255 || !declared || *declared <= 0) continue;
    // Program widths are converted to thousandths of an em to match Widths: DejaVu Sans 'A' gives
    // 1401 * (1/2048) * 1000 = 684.08, which agrees with a declared 684 because the difference is
    // under 1.
    const double program = metrics->widths[code] * metrics->glyph_scale * 1000;
    // Codes for which the program gives no width are not compared.
    if (program <= 0) continue;
    ++check.compared;
    if (std::abs(program - *declared) <= 1) ++check.agreeing;
  }
  return check;
}

TEST(ExtractTtfMetrics, EmbeddedProgramsOfCorpusDocumentsMatchTheirWidths) {
  if (!testing::corpus_dir()) GTEST_SKIP() << "corpus not available";
  size_t fonts_checked = 0;
  for (const testing::CorpusEntry& entry : testing::corpus_entries()) {
    // Only unencrypted entries are read, since the document is opened with no password; files that
    // cannot be read or parsed are passed over.
    if (entry.encrypted != "none") continue;
    const std::optional<std::string> bytes = testing::read_file(entry.path);
    if (!bytes) continue;
    parser::ParseResult result = parser::Parser(*bytes).parse_with_password(std::nullopt);
    const parser::PdfDoc* doc = std::get_if<parser::PdfDoc>(&result);
    if (!doc) continue;
    DecodedStreamCache streams;
    for (const auto& [id, object] : doc->objects) {
      const Dictionary* font = object.as_dict();
      // Any dictionary that has a FontDescriptor key counts as a font here.
      if (!font || !font->find("FontDescriptor")) continue;
      // Every font of every document reads safely, whatever its program.
      if (std::optional<TtfMetrics> metrics = extract_ttf_metrics(*doc, *font, streams)) {
        // Every result, whatever the font's type, must still hold 256 widths and a positive scale.
        EXPECT_EQ(metrics->widths.size(), 256u);
        EXPECT_GT(metrics->glyph_scale, 0);
      }
      const std::optional<EmbeddedFontCheck> check = check_embedded_font(*doc, *font, streams);
      // Fonts that are not simple WinAnsi TrueType fonts, or that share no comparable code, are
      // not counted.
      if (!check || check->compared == 0) continue;
      ++fonts_checked;
      EXPECT_EQ(check->agreeing, check->compared) << entry.relative_path << " object " << id.number;
    }
  }
  // Fails when the corpus yields no comparable font, since the test would otherwise pass without
  // checking anything.
  EXPECT_GT(fonts_checked, 0u);
}

}  // namespace
}  // namespace tressa::fonts
