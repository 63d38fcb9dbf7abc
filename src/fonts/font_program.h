// Embedded font programs read with FreeType: opening the program a font
// descriptor carries (Type 1, TrueType, CFF or OpenType), and the questions
// font building asks of it: which glyph a code or a character selects
// through the program's encodings and cmap subtables, a glyph's name and
// advance, and the character each glyph stands for.
//
// A FreeType library is made per program and never shared: FreeType
// libraries and faces are not safe to use from several threads at once.
#ifndef TRESSA_FONTS_FONT_PROGRAM_H_
#define TRESSA_FONTS_FONT_PROGRAM_H_

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/stream_decode.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

struct FtLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
// Owned FreeType handles. A face must be released before its library.
using FtLibrary = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFace = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

// A new FreeType library, or nothing when FreeType cannot start.
std::optional<FtLibrary> new_ft_library();

// Parses face `face_index` of a font file or collection held in `bytes`,
// which must outlive the face. Nothing when the bytes do not parse.
std::optional<FtFace> open_ft_face(FT_Library library, std::string_view bytes, long face_index);

// True for the cmap subtables that map Unicode and that the program really
// lists (platform 0; platform 3 encoding 1; platform 3 encoding 10 in
// formats 12 and 13). The map FreeType makes up from a Type 1 or CFF
// program's glyph names is not one of them, nor are formats 8 and 14.
bool is_unicode_subtable(FT_CharMap charmap);

// An opened program. Members are released in reverse order: the face
// before its library, both before the bytes the face reads.
struct FontProgram {
  document::DecodedBytes bytes;
  FtLibrary library;
  FtFace face;
  bool truetype = false;  // glyphs are found through cmap subtables
};

// The program of a font descriptor: "FontFile2", "FontFile3" or
// "FontFile", the first present, decoded and parsed. Nothing when the
// descriptor has none or it does not decode or parse.
std::optional<FontProgram> open_font_program(const parser::PdfDoc& doc,
                                             const model::Dictionary& descriptor,
                                             document::DecodedStreamCache& streams);

// The glyph each one-byte code selects in the program's built-in encoding
// (the Adobe encoding of a Type 1 or CFF program); 0 for none.
std::array<FT_UInt, 256> builtin_encoding_glyphs(FT_Face face);

// True when the program has a built-in encoding (see above).
bool has_builtin_encoding(FT_Face face);

// The glyph the cmap subtable (platform, encoding) maps `code` to; 0 when
// the program has no such subtable or it maps nothing there.
FT_UInt cmap_glyph(FT_Face face, uint16_t platform, uint16_t encoding, uint32_t code);

// The glyph of a character through the program's Unicode subtables, in the
// order the program lists them; 0 for none.
FT_UInt unicode_glyph(FT_Face face, char32_t c);

// The glyph the program names `name`; 0 for none (also for ".notdef").
FT_UInt named_glyph(FT_Face face, const std::string& name);

// A glyph's name; empty when the program names no glyphs or this one.
std::string glyph_name(FT_Face face, FT_UInt glyph);

// A glyph's advance in font units; nothing when the program gives none.
std::optional<double> glyph_advance(FT_Face face, FT_UInt glyph);

// Most glyphs glyph_characters describes and most entries of the Unicode
// subtables it walks; hostile programs declare millions.
inline constexpr size_t kMaxProgramGlyphs = 1u << 16;
inline constexpr size_t kMaxWalkedCmapEntries = 1u << 18;

// The character each glyph stands for (0: none), indexed by glyph, from the
// program's Unicode subtables: for a glyph several characters select, the
// lowest, unless it is a private-use one and another is not. Control
// characters are left out. At most kMaxProgramGlyphs glyphs; empty when the
// program has no Unicode subtable.
std::vector<char32_t> glyph_characters(FT_Face face);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_FONT_PROGRAM_H_
