/*
 * Turns a FreeType face into a 256-entry width table indexed by WinAnsi code plus ascender,
 * descender and scale: each code's WinAnsi character is looked up in the face's Unicode cmap
 * subtables and the found glyph's advance stored. extract_ttf_metrics feeds it from a font
 * dictionary by decoding the descriptor's FontFile2 stream through the stream cache and opening
 * face 0 with a new FreeType library.
 */
#include "fonts/truetype_metrics.h"

#include <array>

#include "fonts/simple_encoding.h"

namespace tressa::fonts {
namespace {

constexpr int kCodeCount = 256;

// The glyph of each code's WinAnsi character: the first glyph found going
// through the Unicode subtables in table order; 0 for none.
std::array<FT_UInt, kCodeCount> win_ansi_glyphs(FT_Face face) {
  std::array<FT_UInt, kCodeCount> glyphs{};
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap charmap = face->charmaps[i];
    // FT_Set_Charmap makes the subtable current so FT_Get_Char_Index searches it; a subtable that
    // cannot be selected is skipped.
    if (!is_unicode_subtable(charmap) || FT_Set_Charmap(face, charmap) != 0) continue;
    for (uint32_t code = 0; code < kCodeCount; ++code) {
      // Glyph 0 means not found, so a code already filled keeps the glyph from an earlier
      // subtable.
      if (glyphs[code] != 0) continue;
      if (std::optional<char32_t> c = win_ansi_char(code)) {
        glyphs[code] = FT_Get_Char_Index(face, *c);
      }
    }
  }
  return glyphs;
}

}  // namespace

std::optional<TtfMetrics> build_ttf_metrics_from_face(FT_Face face) {
  // Guards the division that gives glyph_scale.
  if (face->units_per_EM == 0) return std::nullopt;
  TtfMetrics metrics;
  metrics.widths.assign(kCodeCount, 0.0);
  const std::array<FT_UInt, kCodeCount> glyphs = win_ansi_glyphs(face);
  for (int code = 0; code < kCodeCount; ++code) {
    if (glyphs[code] != 0) metrics.widths[code] = glyph_advance(face, glyphs[code]).value_or(0);
  }
  metrics.ascent = face->ascender;
  metrics.descent = face->descender;
  // Example: 2048 units per em gives a scale of 1/2048, so an advance of 1139 is about 0.556 em.
  metrics.glyph_scale = 1.0 / face->units_per_EM;
  return metrics;
}

std::optional<TtfMetrics> extract_ttf_metrics(const parser::PdfDoc& doc,
                                              const model::Dictionary& font,
                                              document::DecodedStreamCache& streams) {
  const model::Dictionary* descriptor = doc.get_dict(font, "FontDescriptor");
  if (!descriptor || descriptor->empty()) return std::nullopt;
  const model::Object* program = descriptor->find("FontFile2");
  if (!program) return std::nullopt;
  const document::DecodedBytes bytes = streams.decode_stream(doc, *program);
  if (!bytes) return std::nullopt;

  std::optional<FtLibrary> library = new_ft_library();
  if (!library) return std::nullopt;
  // Only face 0 is read, even when the stream holds a collection.
  std::optional<FtFace> face = open_ft_face(library->get(), *bytes, 0);
  if (!face) return std::nullopt;
  return build_ttf_metrics_from_face(face->get());
}

}  // namespace tressa::fonts
