// Fuzz target: an embedded font program as font building reads it (FreeType
// through open_font_program, then the built-in encoding, cmap subtables,
// glyph names and advances). The payload is the program, embedded in a
// small in-memory document; the first byte chooses the font around it:
// bit 0 Type1 (CIDFontType0) over TrueType (CIDFontType2), bit 1 the
// program under FontFile3 instead of FontFile2 (TrueType) or FontFile
// (Type1), bit 2 a composite font instead of a simple one, bit 3 the symbolic flag, bit 4 a named
// base encoding with Differences, bit 5 no Widths (so the program gives them), bit 6 a CIDToGIDMap
// stream (from the second byte on, 2 bytes per CID) or a character collection, bit 7 equal Ascent
// and Descent.
#include <cstdint>
#include <string>
#include <utility>

#include "fonts/font_builder.h"
#include "fuzz_input.h"
#include "testing/pdf_writer.h"

namespace {

using tressa::model::Object;
namespace obj = tressa::testing::obj;

Object descriptor(uint8_t options) {
  constexpr const char* kKeys[] = {"FontFile2", "FontFile", "FontFile3", "FontFile3"};
  const bool equal_height = options & 0x80;
  return obj::dict({{"Type", obj::name("FontDescriptor")},
                    {"FontName", obj::name("Fuzzed")},
                    {"Flags", obj::num(options & 0x08 ? 4 : 32)},
                    {"Ascent", obj::num(equal_height ? 0 : 750)},
                    {"Descent", obj::num(equal_height ? 0 : -250)},
                    {kKeys[options & 3], obj::ref(1)}});
}

Object simple_font(uint8_t options) {
  tressa::model::Dictionary font =
      obj::dictionary({{"Type", obj::name("Font")},
                       {"Subtype", obj::name(options & 1 ? "Type1" : "TrueType")},
                       {"BaseFont", obj::name("Fuzzed")},
                       {"FirstChar", obj::num(32)},
                       {"FontDescriptor", descriptor(options)}});
  if (!(options & 0x20)) font.set("Widths", obj::array({obj::num(250), obj::num(500)}));
  if (options & 0x10) {
    font.set("Encoding",
             obj::dict({{"BaseEncoding", obj::name("WinAnsiEncoding")},
                        {"Differences", obj::array({obj::num(65), obj::name("g3"),
                                                    obj::name("uni0416"), obj::name("f_i")})}}));
  }
  return Object(std::move(font));
}

Object composite_font(uint8_t options) {
  tressa::model::Dictionary descendant =
      obj::dictionary({{"Type", obj::name("Font")},
                       {"Subtype", obj::name(options & 1 ? "CIDFontType0" : "CIDFontType2")},
                       {"BaseFont", obj::name("Fuzzed")},
                       {"DW", obj::num(1000)},
                       {"W", obj::array({obj::num(1), obj::array({obj::num(500), obj::num(600)})})},
                       {"FontDescriptor", descriptor(options)}});
  if (options & 0x40) {
    descendant.set("CIDToGIDMap", obj::ref(2));
  } else {
    descendant.set("CIDSystemInfo", obj::dict({{"Registry", obj::str("Adobe")},
                                               {"Ordering", obj::str("Japan1")},
                                               {"Supplement", obj::num(6)}}));
  }
  return obj::dict({{"Type", obj::name("Font")},
                    {"Subtype", obj::name("Type0")},
                    {"BaseFont", obj::name("Fuzzed")},
                    {"Encoding", obj::name(options & 0x10 ? "Identity-V" : "Identity-H")},
                    {"DescendantFonts", obj::array({Object(std::move(descendant))})}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  const uint8_t options = input.take_byte();
  std::string cid_to_gid;
  if (options & 0x40) cid_to_gid = std::string(input.take(input.take_byte() * 2u));
  tressa::parser::PdfDoc doc;
  doc.objects[{1, 0}] = obj::stream(std::string(input.rest()));
  doc.objects[{2, 0}] = obj::stream(std::move(cid_to_gid));
  const Object font = options & 0x04 ? composite_font(options) : simple_font(options);
  tressa::document::DecodedStreamCache streams;
  (void)tressa::fonts::resolve_font(doc, *font.as_dict(), streams,
                                    tressa::fonts::ProgramReading::kNow);
  return 0;
}
