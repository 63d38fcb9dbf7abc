// A minimal TrueType font writer for tests: empty glyphs with chosen
// advances and names, and cmap subtables of any platform and encoding, so
// that font tests can embed programs that show exactly the mapping they are
// about (a symbolic (3,0) font, a Mac Roman (1,0) one, a program whose
// Unicode cmap names its glyphs).
#ifndef TRESSA_TESTING_TRUETYPE_WRITER_H_
#define TRESSA_TESTING_TRUETYPE_WRITER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tressa::testing {

struct TrueTypeContents {
  uint16_t units_per_em = 1000;
  int16_t ascender = 800;
  int16_t descender = -200;
  // One entry per glyph; glyph 0 is the .notdef glyph. With `glyph_names`
  // empty the font names no glyphs (post format 3); otherwise it names each
  // glyph (format 2).
  std::vector<uint16_t> advances = {0};
  std::vector<std::string> glyph_names;
  struct Subtable {
    uint16_t platform = 3;
    uint16_t encoding = 1;
    std::map<uint32_t, uint16_t> glyphs;  // code (at most 0xFFFE) -> glyph
  };
  std::vector<Subtable> cmaps;
};

// The bytes of the font (written in cmap format 4 throughout).
std::string build_truetype(const TrueTypeContents& contents);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_TRUETYPE_WRITER_H_
