#include "fonts/simple_font_text.h"

#include FT_TRUETYPE_IDS_H

#include <optional>

#include "base/unicode_normalization.h"

namespace tressa::fonts {
namespace {

// The Alphabetic Presentation Forms ligatures of Latin letters.
constexpr char32_t kFirstLatinLigature = 0xFB00;
constexpr char32_t kLastLatinLigature = 0xFB06;

// A character, or the letters of a Latin ligature.
void append_char_or_letters(char32_t c, std::u32string& out) {
  if (c >= kFirstLatinLigature && c <= kLastLatinLigature) {
    base::append_compatibility_decomposition(c, out);
  } else {
    out.push_back(c);
  }
}

bool has_unicode_subtable(FT_Face face) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    if (is_unicode_subtable(face->charmaps[i])) return true;
  }
  return false;
}

// The glyph a symbolic TrueType program shows for `code`: the (3,0)
// subtable at the code and at the three private-use pages writers put
// symbol codes in, then the (1,0) subtable.
FT_UInt symbolic_glyph(FT_Face face, uint32_t code) {
  for (uint32_t page : {0x0000u, 0xF000u, 0xF100u, 0xF200u}) {
    if (FT_UInt glyph = cmap_glyph(face, TT_PLATFORM_MICROSOFT, TT_MS_ID_SYMBOL_CS, page | code)) {
      return glyph;
    }
  }
  return cmap_glyph(face, TT_PLATFORM_MACINTOSH, TT_MAC_ID_ROMAN, code);
}

// The glyph of a Type 1 or CFF program for a character, through the map
// FreeType builds from the program's glyph names.
FT_UInt glyph_by_name_map(FT_Face face, char32_t c) {
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return 0;
  return FT_Get_Char_Index(face, c);
}

void apply_table(BaseEncoding table, SimpleFontGlyphs& out) {
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    out.text[code].clear();
    if (std::optional<char32_t> c = base_encoding_char(table, code)) {
      append_char_or_letters(*c, out.text[code]);
    }
  }
}

// The glyphs of the program's own encoding and the text of their names,
// over what the codes said before where a name means something.
void apply_program_encoding(FT_Face face, SimpleFontGlyphs& out, GlyphList list) {
  const std::array<FT_UInt, kSimpleCodeCount> glyphs = builtin_encoding_glyphs(face);
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    const FT_UInt glyph = glyphs[code];
    if (glyph == 0) continue;
    out.glyphs[code] = glyph;
    std::u32string text = glyph_name_text(glyph_name(face, glyph), list);
    if (!text.empty()) out.text[code] = std::move(text);
  }
}

// Applies the base encoding: the named table, else the program's own
// encoding, else a standard symbolic font's. A symbolic font's program
// encoding goes over a named table. True when the program's encoding
// placed the glyphs.
bool apply_base(const SimpleFontTextSource& source, SimpleFontGlyphs& out, GlyphList list) {
  const BaseEncoding* table =
      source.encoding && source.encoding->base ? &*source.encoding->base : nullptr;
  const FontProgram* program = source.program;
  const bool program_encoding = program && !program->truetype &&
                                has_builtin_encoding(program->face.get()) &&
                                (!table || source.symbolic);
  if (table) {
    apply_table(*table, out);
  } else if (!program_encoding && source.standard_builtin) {
    apply_table(*source.standard_builtin, out);
  }
  if (program_encoding) apply_program_encoding(program->face.get(), out, list);
  return program_encoding;
}

void apply_differences(const SimpleFontTextSource& source, SimpleFontGlyphs& out, GlyphList list) {
  if (!source.encoding) return;
  FT_Face face = source.program ? source.program->face.get() : nullptr;
  for (const auto& [code, name] : source.encoding->differences) {
    std::u32string text = glyph_name_text(name, list);
    if (!text.empty()) out.text[code] = std::move(text);
    if (face) {
      if (FT_UInt glyph = named_glyph(face, name)) out.glyphs[code] = glyph;
    }
  }
}

// The text of a glyph of a TrueType program: its name, else the character
// the Unicode subtables give it.
std::u32string truetype_glyph_text(FT_Face face, FT_UInt glyph,
                                   std::optional<std::vector<char32_t>>& glyph_chars) {
  std::u32string text = glyph_name_text(glyph_name(face, glyph));
  if (!text.empty()) return text;
  if (!glyph_chars) glyph_chars = glyph_characters(face);
  if (glyph < glyph_chars->size() && (*glyph_chars)[glyph] != 0) {
    return std::u32string(1, (*glyph_chars)[glyph]);
  }
  return {};
}

void apply_truetype_glyphs(const SimpleFontTextSource& source, SimpleFontGlyphs& out) {
  FT_Face face = source.program->face.get();
  const bool unicode = has_unicode_subtable(face);
  std::optional<std::vector<char32_t>> glyph_chars;
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    std::u32string& text = out.text[code];
    if (!source.symbolic && unicode) {
      // A code without text shows nothing a reader would miss.
      if (text.empty()) continue;
      if (text.size() == 1) {
        if (FT_UInt glyph = unicode_glyph(face, text[0])) {
          out.glyphs[code] = glyph;
          continue;
        }
      }
    }
    FT_UInt glyph = out.glyphs[code];  // named by "Differences"
    if (glyph == 0) glyph = symbolic_glyph(face, code);
    if (glyph == 0 && unicode && text.size() == 1) glyph = unicode_glyph(face, text[0]);
    if (glyph == 0) continue;
    out.glyphs[code] = glyph;
    std::u32string glyph_text = truetype_glyph_text(face, glyph, glyph_chars);
    if (!glyph_text.empty()) text = std::move(glyph_text);
  }
}

// Glyphs of a Type 1 or CFF program for the codes of a named table that no
// glyph name placed.
void find_remaining_glyphs(FT_Face face, SimpleFontGlyphs& out) {
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    if (out.glyphs[code] == 0 && out.text[code].size() == 1) {
      out.glyphs[code] = glyph_by_name_map(face, out.text[code][0]);
    }
  }
}

}  // namespace

std::u32string glyph_name_text(std::string_view name, GlyphList list) {
  const GlyphNameText chars = glyph_name_to_unicode(name, list);
  std::u32string text;
  for (char32_t c : chars.view()) append_char_or_letters(c, text);
  return text;
}

SimpleFontGlyphs simple_font_glyphs(const SimpleFontTextSource& source) {
  SimpleFontGlyphs out;
  out.text.resize(kSimpleCodeCount);
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    if (std::optional<char32_t> c = win_ansi_char(code)) out.text[code] = std::u32string(1, *c);
  }
  const GlyphList list = source.standard_builtin == BaseEncoding::kZapfDingbats
                             ? GlyphList::kZapfDingbats
                             : GlyphList::kAdobe;
  const bool program_encoding = apply_base(source, out, list);
  apply_differences(source, out, list);
  if (source.program) {
    if (source.program->truetype) {
      apply_truetype_glyphs(source, out);
    } else if (!program_encoding) {
      find_remaining_glyphs(source.program->face.get(), out);
    }
  }
  return out;
}

}  // namespace tressa::fonts
