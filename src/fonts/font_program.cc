/*
 * Wraps FreeType to open the font program a descriptor embeds and to answer glyph questions about
 * it. open_font_program decodes the first font-file entry found, gives the program its own library
 * and parses face 0 from the decoded bytes, which the returned FontProgram keeps alive. The
 * lookups switch charmaps with FT_Set_Charmap as they go, so each leaves the face's active charmap
 * changed; callers should not rely on it between calls.
 */
#include "fonts/font_program.h"

#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>

namespace tressa::fonts {
namespace {

// Private use: the BMP area U+E000 to U+F8FF and every code point from U+F0000 up (planes 15 and
// 16).
bool is_private_use(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000; }

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool is_adobe_encoding(const FT_CharMap charmap) {
  return charmap->encoding == FT_ENCODING_ADOBE_CUSTOM ||
         charmap->encoding == FT_ENCODING_ADOBE_STANDARD ||
         charmap->encoding == FT_ENCODING_ADOBE_EXPERT ||
         charmap->encoding == FT_ENCODING_ADOBE_LATIN_1;
}

FT_CharMap builtin_charmap(FT_Face face) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    if (is_adobe_encoding(face->charmaps[i])) return face->charmaps[i];
  }
  return nullptr;
}

}  // namespace

std::optional<FtLibrary> new_ft_library() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::nullopt;
  return FtLibrary(library);
}

std::optional<FtFace> open_ft_face(FT_Library library, std::string_view bytes, long face_index) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), face_index, &face) != 0) {
    return std::nullopt;
  }
  return FtFace(face);
}

bool is_unicode_subtable(FT_CharMap charmap) {
  const FT_Long format = FT_Get_CMap_Format(charmap);
  // A negative format marks a charmap that is not a real cmap subtable, such as the one FreeType
  // builds from glyph names; formats 8 and 14 are refused as well.
  if (format < 0 || format == 8 || format == 14) return false;
  switch (charmap->platform_id) {
    case TT_PLATFORM_APPLE_UNICODE:
      return true;
    case TT_PLATFORM_MICROSOFT:
      return charmap->encoding_id == TT_MS_ID_UNICODE_CS ||
             (charmap->encoding_id == TT_MS_ID_UCS_4 && (format == 12 || format == 13));
    default:
      return false;
  }
}

std::optional<FontProgram> open_font_program(const parser::PdfDoc& doc,
                                             const model::Dictionary& descriptor,
                                             document::DecodedStreamCache& streams) {
  const model::Object* entry = nullptr;
  // Keys are tried in this order and the first present wins, even when its stream then fails to
  // decode.
  for (std::string_view key : {"FontFile2", "FontFile3", "FontFile"}) {
    if ((entry = descriptor.find(key))) break;
  }
  if (!entry) return std::nullopt;
  FontProgram program;
  program.bytes = streams.decode_stream(doc, *entry);
  if (!program.bytes || program.bytes->empty()) return std::nullopt;
  std::optional<FtLibrary> library = new_ft_library();
  if (!library) return std::nullopt;
  program.library = std::move(*library);
  std::optional<FtFace> face = open_ft_face(program.library.get(), *program.bytes, 0);
  if (!face) return std::nullopt;
  program.face = std::move(*face);
  const char* format = FT_Get_Font_Format(program.face.get());
  program.truetype = format && std::strcmp(format, "TrueType") == 0;
  return program;
}

bool has_builtin_encoding(FT_Face face) { return builtin_charmap(face) != nullptr; }

std::array<FT_UInt, 256> builtin_encoding_glyphs(FT_Face face) {
  std::array<FT_UInt, 256> glyphs{};
  FT_CharMap charmap = builtin_charmap(face);
  // Without a built-in encoding, or when it cannot be selected, every code maps to glyph 0.
  if (!charmap || FT_Set_Charmap(face, charmap) != 0) return glyphs;
  for (uint32_t code = 0; code < glyphs.size(); ++code)
    glyphs[code] = FT_Get_Char_Index(face, code);
  return glyphs;
}

FT_UInt cmap_glyph(FT_Face face, uint16_t platform, uint16_t encoding, uint32_t code) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap charmap = face->charmaps[i];
    if (charmap->platform_id != platform || charmap->encoding_id != encoding) continue;
    // Several subtables may share platform and encoding; each is tried in turn until one maps the
    // code.
    if (FT_Get_CMap_Format(charmap) < 0 || FT_Set_Charmap(face, charmap) != 0) continue;
    if (FT_UInt glyph = FT_Get_Char_Index(face, code)) return glyph;
  }
  return 0;
}

FT_UInt unicode_glyph(FT_Face face, char32_t c) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap charmap = face->charmaps[i];
    if (!is_unicode_subtable(charmap) || FT_Set_Charmap(face, charmap) != 0) continue;
    if (FT_UInt glyph = FT_Get_Char_Index(face, c)) return glyph;
  }
  return 0;
}

FT_UInt named_glyph(FT_Face face, const std::string& name) {
  if (!FT_HAS_GLYPH_NAMES(face) || name.empty() || name == ".notdef") return 0;
  return FT_Get_Name_Index(face, name.c_str());
}

std::string glyph_name(FT_Face face, FT_UInt glyph) {
  if (!FT_HAS_GLYPH_NAMES(face) || glyph == 0) return {};
  char buffer[128] = {};
  if (FT_Get_Glyph_Name(face, glyph, buffer, sizeof buffer) != 0) return {};
  // strnlen bounds the length in case the name filled the buffer without a terminator.
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

std::optional<double> glyph_advance(FT_Face face, FT_UInt glyph) {
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return std::nullopt;
  if (advance < 0 || advance > 0xFFFF) return std::nullopt;
  return static_cast<double>(advance);
}

std::vector<char32_t> glyph_characters(FT_Face face) {
  std::vector<char32_t> chars;
  // The declared glyph count, negative taken as 0, capped at kMaxProgramGlyphs; glyphs at or above
  // it are skipped. The walk budget is shared by all subtables, and skipped entries count against
  // it too.
  const size_t glyphs = std::min<size_t>(
      static_cast<size_t>(std::max<FT_Long>(face->num_glyphs, 0)), kMaxProgramGlyphs);
  size_t walked = 0;
  for (FT_Int i = 0; i < face->num_charmaps && walked < kMaxWalkedCmapEntries; ++i) {
    FT_CharMap charmap = face->charmaps[i];
    if (!is_unicode_subtable(charmap) || FT_Set_Charmap(face, charmap) != 0) continue;
    // The table is sized only once a Unicode subtable is selected, so the result stays empty when
    // there is none.
    if (chars.empty()) chars.assign(glyphs, 0);
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0 && walked < kMaxWalkedCmapEntries;
         c = FT_Get_Next_Char(face, c, &glyph), ++walked) {
      if (glyph >= glyphs || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
      const auto ch = static_cast<char32_t>(c);
      if (is_control(ch)) continue;
      char32_t& slot = chars[glyph];
      // Within a subtable FreeType walks characters in ascending order, so the first kept is the
      // lowest; a later one replaces it only to trade private use for not. Example: glyph 5 gets
      // U+E001 from the first subtable, then U+0041 from the second, and ends as U+0041.
      if (slot == 0 || (is_private_use(slot) && !is_private_use(ch))) slot = ch;
    }
  }
  return chars;
}

}  // namespace tressa::fonts
