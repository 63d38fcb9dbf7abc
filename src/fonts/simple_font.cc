#include "fonts/simple_font.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/page_tree.h"
#include "fonts/font_program.h"
#include "fonts/simple_encoding.h"
#include "fonts/simple_font_text.h"
#include "fonts/standard_fonts.h"

namespace tressa::fonts {
namespace {

using model::Dictionary;
using model::Object;

// The width of a simple font's code when the font's own widths give none,
// in the font's glyph units: the program's glyph, else the tables of a
// standard font with the same metrics; 0 when neither knows one.
double code_width_from_other_sources(const FontFacts& facts, const ResolvedFont& resolved,
                                     const std::optional<Base14Face>& compatible, uint32_t code) {
  const double glyph_scale = resolved.glyph_scale;
  if (facts.program_metrics && code < facts.program_metrics->widths.size()) {
    const double w = facts.program_metrics->widths[code];
    if (w > 0) return w * facts.program_metrics->glyph_scale / glyph_scale;
  }
  if (compatible) {
    const std::u32string_view text =
        code < resolved.simple_text.size() ? std::u32string_view(resolved.simple_text[code]) : U"";
    if (std::optional<double> w = standard_glyph_width(*compatible, code, text)) {
      return *w * kDefaultScale / glyph_scale;
    }
  }
  return 0;
}

// The symbolic flag (bit 3) of a descriptor's "Flags".
bool is_symbolic(const Dictionary* descriptor) {
  if (!descriptor) return false;
  const Object* flags = descriptor->find("Flags");
  const std::optional<int64_t> value = flags ? flags->as_integer() : std::nullopt;
  return value && (*value & 4) != 0;
}

// Metrics of an opened simple-font program: the advance of the glyph each
// code shows (only for the codes the font's own widths leave out, as no
// other code asks for it), the ascender and descender, and the scale of its
// units.
std::optional<TtfMetrics> program_metrics(const FontProgram& program,
                                          const SimpleFontGlyphs& glyphs,
                                          const ResolvedFont& resolved) {
  FT_Face face = program.face.get();
  if (face->units_per_EM == 0) return std::nullopt;
  TtfMetrics out;
  out.widths.assign(kSimpleCodeCount, 0.0);
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    const int64_t c = code;
    const bool own = c >= resolved.first_char &&
                     static_cast<uint64_t>(c - resolved.first_char) < resolved.widths.size();
    if (!own && glyphs.glyphs[code] != 0) {
      out.widths[code] = glyph_advance(face, glyphs.glyphs[code]).value_or(0);
    }
  }
  out.ascent = face->ascender;
  out.descent = face->descender;
  out.glyph_scale = 1.0 / face->units_per_EM;
  return out;
}

}  // namespace

void apply_type3_bbox(const parser::PdfDoc& doc, const Dictionary& font, FontScale scale,
                      ResolvedFont& resolved) {
  const Object* bbox_entry = doc.get(font, "FontBBox");
  if (!bbox_entry) return;
  std::optional<geometry::Rect> bbox = document::parse_rect(*bbox_entry);
  if (!bbox) return;
  const double y0 = bbox->min_y;
  const double y1 = bbox->max_y;
  const double k = std::fabs(scale.d) > 1e-9 ? scale.d : scale.a;
  const double height = std::fabs(k * (y1 - y0));
  if (height >= 0.2 && height <= 3) {
    resolved.ascent = y1;
    resolved.descent = y0;
    return;
  }
  const double half = 0.5 / std::fmax(std::fabs(scale.a), 1e-9);
  const double mid = (y0 + y1) * 0.5;
  resolved.ascent = mid + half;
  resolved.descent = mid - half;
}

void read_simple_font(const parser::PdfDoc& doc, const Dictionary& font,
                      const Dictionary* descriptor, document::DecodedStreamCache& cache,
                      ProgramReading reading, FontFacts& facts, ResolvedFont& resolved) {
  std::optional<SimpleEncoding> encoding;
  if (const Object* entry = font.find("Encoding")) encoding = parse_simple_encoding(doc, *entry);
  SimpleFontTextSource source;
  source.encoding = encoding ? &*encoding : nullptr;
  source.symbolic = is_symbolic(descriptor);
  if (facts.base14 && facts.base14->family == Base14Family::Symbol) {
    source.standard_builtin = BaseEncoding::kSymbol;
  } else if (facts.base14 && facts.base14->family == Base14Family::ZapfDingbats) {
    source.standard_builtin = BaseEncoding::kZapfDingbats;
  }
  // The program is the base encoding when no table is named, and decides
  // the text of a symbolic font's codes (a non-symbolic one with a named
  // encoding shows the glyphs of that encoding's characters).
  std::optional<FontProgram> program;
  const bool named_base = encoding && encoding->base;
  const bool has_program =
      descriptor && (descriptor->find("FontFile") || descriptor->find("FontFile2") ||
                     descriptor->find("FontFile3"));
  const bool cannot_do_without =
      resolved.widths.empty() || facts.descriptor_ascent == facts.descriptor_descent;
  const bool text_uses_program = has_program && (!named_base || source.symbolic);
  if (has_program && (cannot_do_without || text_uses_program)) {
    // Without a ToUnicode map the first code shown needs the program.
    if (cannot_do_without || reading == ProgramReading::kNow || !resolved.to_unicode) {
      program = open_font_program(doc, *descriptor, cache);
    } else {
      resolved.program_pending = true;
    }
  }
  source.program = program ? &*program : nullptr;
  SimpleFontGlyphs glyphs = simple_font_glyphs(source);
  if (program) {
    facts.program_metrics = program_metrics(*program, glyphs, resolved);
    facts.program_truetype = program->truetype;
  }
  resolved.simple_text = std::move(glyphs.text);
  // The ToUnicode map goes over the encoding: each code then finds its text
  // in one place.
  if (resolved.to_unicode) {
    for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
      resolved.to_unicode->with_text(code, [&](std::u32string_view text) {
        resolved.simple_text[code] = text;
        resolved.to_unicode_codes.set(code);
      });
    }
  }
  for (std::u32string& text : resolved.simple_text) std::erase_if(text, is_hidden_code_char);
}

void complete_simple_widths(const FontFacts& facts, bool own_widths, ResolvedFont& resolved) {
  if (!(std::fabs(resolved.glyph_scale) > 1e-9)) return;
  const std::optional<Base14Face> compatible =
      facts.base_font ? metric_compatible_face(*facts.base_font) : std::nullopt;
  if (!facts.program_metrics && !compatible && !facts.missing_width) return;
  auto has_text = [&](uint32_t code) {
    return code >= resolved.simple_text.size() || !resolved.simple_text[code].empty();
  };
  if (own_widths) {
    std::vector<double> fallback(kSimpleCodeCount, 0.0);
    bool any = false;
    for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
      const int64_t c = code;
      if (c >= resolved.first_char &&
          static_cast<uint64_t>(c - resolved.first_char) < resolved.widths.size()) {
        continue;
      }
      double w = facts.missing_width.value_or(0);
      if (w <= 0) w = code_width_from_other_sources(facts, resolved, compatible, code);
      fallback[code] = w;
      any = any || w != 0;
    }
    if (any) resolved.fallback_widths = std::move(fallback);
    return;
  }
  if (resolved.first_char != 0 || resolved.widths.size() > kSimpleCodeCount) return;
  resolved.widths.resize(kSimpleCodeCount, 0.0);
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    if (resolved.widths[code] != 0 || !has_text(code)) continue;
    double w = code_width_from_other_sources(facts, resolved, compatible, code);
    if (w <= 0) w = facts.missing_width.value_or(0);
    resolved.widths[code] = w;
  }
}

}  // namespace tressa::fonts
