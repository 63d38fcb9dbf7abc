#include "fonts/font_builder.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fonts/cmap.h"
#include "fonts/composite_font.h"
#include "fonts/font_facts.h"
#include "fonts/font_name.h"
#include "fonts/simple_font.h"
#include "fonts/standard_fonts.h"
#include "fonts/truetype_metrics.h"

namespace tressa::fonts {

namespace {

using model::Array;
using model::Dictionary;
using model::Object;

// A standard font whose descriptor spans more than this many text-space
// units (ascent to descent, times the font matrix) gets its vertical metrics
// from its program or from the built-in tables instead.
constexpr double kMaxPlausibleHeight = 1.35;

// A direct number under `key`, or `fallback`.
double direct_number(const Dictionary& dict, std::string_view key, double fallback) {
  const Object* value = dict.find(key);
  if (!value) return fallback;
  return value->as_number().value_or(fallback);
}

FontScale read_font_matrix(const parser::PdfDoc& doc, const Dictionary& font) {
  const Array* matrix = doc.get_array(font, "FontMatrix");
  if (!matrix || matrix->empty()) return FontScale{};
  FontScale scale;
  scale.a = (*matrix)[0].as_number().value_or(kDefaultScale);
  scale.d = scale.a;
  if (matrix->size() >= 4) {
    if (std::optional<double> d = (*matrix)[3].as_number()) scale.d = *d;
  }
  return scale;
}

std::vector<double> read_widths(const parser::PdfDoc& doc, const Dictionary& font) {
  std::vector<double> widths;
  const Array* array = doc.get_array(font, "Widths");
  if (!array) return widths;
  widths.reserve(array->size());
  for (const Object& element : *array) widths.push_back(element.as_number().value_or(0));
  return widths;
}

// Vertical metrics of `from` (in its own glyph units) expressed in the glyph
// units of `resolved`; false when either scale is too small to divide by.
bool rescale_vertical(double ascent, double descent, double from_scale, ResolvedFont& resolved) {
  if (!(std::fabs(resolved.glyph_scale) > 1e-9) || !(std::fabs(from_scale) > 1e-9)) return false;
  const double factor = from_scale / resolved.glyph_scale;
  resolved.ascent = ascent * factor;
  resolved.descent = descent * factor;
  return true;
}

void apply_ttf_metrics(const TtfMetrics& ttf, ResolvedFont& resolved) {
  resolved.widths.assign(ttf.widths.begin(), ttf.widths.end());
  resolved.first_char = 0;
  resolved.ascent = ttf.ascent;
  resolved.descent = ttf.descent;
  resolved.glyph_scale = ttf.glyph_scale;
}

bool has_positive_width(const std::vector<double>& widths) {
  return std::any_of(widths.begin(), widths.end(), [](double w) { return w > 0; });
}

// Width source and glyph scale, the height check of standard fonts, the
// built-in metrics of non-embedded standard fonts and the last-resort widths.
// True when `widths` are still the ones the font dictionary gave.
bool settle_widths_and_metrics(const parser::PdfDoc& doc, const FontFacts& facts,
                               document::DecodedStreamCache& cache, ResolvedFont& resolved) {
  bool own_widths = !resolved.widths.empty();
  const double scale0 = resolved.cid_widths.empty() ? facts.scale.a : kDefaultScale;
  const Dictionary& program = *facts.program_dict;

  // A TrueType program stands for what the TrueType reader would read; the
  // widths of other programs serve only when the font gives none, in the
  // font's own units, and leave its vertical metrics alone.
  std::optional<TtfMetrics> ttf;
  bool ttf_read = false;
  if (facts.program_metrics && facts.program_truetype) {
    ttf = facts.program_metrics;
    ttf_read = true;
  }
  if (!resolved.widths.empty()) {
    resolved.glyph_scale = scale0;
  } else if (!resolved.cid_widths.empty()) {
    resolved.glyph_scale = kDefaultScale;
  } else if (facts.program_metrics && !facts.program_truetype && std::fabs(scale0) > 1e-9) {
    resolved.glyph_scale = scale0;
    resolved.first_char = 0;
    for (double w : facts.program_metrics->widths) {
      resolved.widths.push_back(w * facts.program_metrics->glyph_scale / scale0);
    }
  } else {
    if (!ttf_read) ttf = extract_ttf_metrics(doc, program, cache);
    ttf_read = true;
    if (ttf) {
      apply_ttf_metrics(*ttf, resolved);
    } else {
      resolved.glyph_scale = scale0;
    }
  }

  const std::optional<Base14Metrics> builtin =
      facts.base_font && facts.base14 ? base14_metrics(*facts.base_font) : std::nullopt;

  if (facts.base14) {
    const double height = std::fabs((facts.descriptor_ascent - facts.descriptor_descent) * scale0);
    if (height > kMaxPlausibleHeight) {
      if (!ttf_read) ttf = extract_ttf_metrics(doc, program, cache);
      bool fixed = false;
      if (ttf) {
        const double ttf_height = std::fabs((ttf->ascent - ttf->descent) * ttf->glyph_scale);
        if (ttf_height > 1e-9 && ttf_height * 1.15 < height) {
          fixed = rescale_vertical(ttf->ascent, ttf->descent, ttf->glyph_scale, resolved);
        }
      }
      if (!fixed && builtin) {
        rescale_vertical(builtin->ascent, builtin->descent, builtin->glyph_scale, resolved);
      }
    }
  }

  const bool non_helvetica = facts.base14 && facts.base14->family != Base14Family::Helvetica;
  if (non_helvetica && builtin) {
    const Dictionary* descriptor = doc.get_dict(program, "FontDescriptor");
    const bool embedded =
        descriptor && (descriptor->find("FontFile") || descriptor->find("FontFile2") ||
                       descriptor->find("FontFile3"));
    if (!embedded) {
      resolved.ascent = builtin->ascent;
      resolved.descent = builtin->descent;
      resolved.glyph_scale = builtin->glyph_scale;
      if (!has_positive_width(resolved.widths) && resolved.cid_widths.empty()) {
        resolved.widths = builtin->widths;
        resolved.first_char = 0;
        own_widths = false;
      }
      if (resolved.default_width < 1) resolved.default_width = builtin->default_width;
    }
  }

  if (resolved.widths.empty() && resolved.cid_widths.empty() && builtin) {
    resolved.widths = builtin->widths;
    resolved.first_char = 0;
  }
  return own_widths;
}

// A descriptor whose ascent equals its descent gives glyphs no height: the
// program's ascender and descender replace them, else a nominal 0.8 and
// -0.2 em.
void give_glyphs_height(const FontFacts& facts, ResolvedFont& resolved) {
  if (resolved.ascent != resolved.descent || !(std::fabs(resolved.glyph_scale) > 1e-9)) return;
  if (facts.program_metrics && facts.program_metrics->ascent != facts.program_metrics->descent &&
      rescale_vertical(facts.program_metrics->ascent, facts.program_metrics->descent,
                       facts.program_metrics->glyph_scale, resolved)) {
    return;
  }
  rescale_vertical(kDefaultAscent, kDefaultDescent, kDefaultScale, resolved);
}

// Descriptor flags that style text: Italic (bit 7) and ForceBold (bit 19).
constexpr int64_t kItalicFlag = int64_t{1} << 6;
constexpr int64_t kForceBoldFlag = int64_t{1} << 18;
// A "FontWeight" from this on is bold; an "ItalicAngle" at least this far
// from upright (degrees) is italic.
constexpr double kBoldWeight = 600;
constexpr double kMinItalicAngle = 5;

// The first of the dictionaries' "BaseFont" names.
const std::string* base_font_name(const parser::PdfDoc& doc,
                                  std::initializer_list<const Dictionary*> dicts) {
  for (const Dictionary* dict : dicts) {
    if (const std::string* name = doc.get_name(dict, "BaseFont")) return name;
  }
  return nullptr;
}

// The font's name and style: the descendant's BaseFont (a composite font's
// own BaseFont usually has the CMap name appended), the font's, or the
// descriptor's FontName; bold and italic from the descriptor's flags,
// weight and italic angle or from the name's style words.
FontStyle read_font_style(const parser::PdfDoc& doc, const Dictionary& font,
                          const FontFacts& facts) {
  FontStyle style;
  const Dictionary* program = facts.program_dict ? facts.program_dict : &font;
  const Dictionary* descriptor = doc.get_dict(*program, "FontDescriptor");
  const std::string* name = base_font_name(doc, {program, &font});
  if (!name) name = doc.get_name(descriptor, "FontName");
  if (name) style.name = std::string(strip_subset_tag(*name));
  if (descriptor) {
    const int64_t flags = doc.get_int(*descriptor, "Flags").value_or(0);
    const double weight = direct_number(*descriptor, "FontWeight", 0);
    const double angle = direct_number(*descriptor, "ItalicAngle", 0);
    style.bold = (flags & kForceBoldFlag) != 0 || weight >= kBoldWeight;
    style.italic = (flags & kItalicFlag) != 0 || std::fabs(angle) >= kMinItalicAngle;
  }
  style.bold = style.bold || name_says_bold(style.name);
  style.italic = style.italic || name_says_italic(style.name);
  return style;
}

}  // namespace

ResolvedFont resolve_font(const parser::PdfDoc& doc, const Dictionary& font,
                          document::DecodedStreamCache& cache, ProgramReading reading) {
  ResolvedFont resolved;
  if (font.empty()) return resolved;

  FontFacts facts;
  facts.program_dict = &font;
  if (const std::string* name = doc.get_name(font, "BaseFont")) facts.base_font = *name;
  if (const Object* first = font.find("FirstChar")) {
    resolved.first_char = first->as_integer().value_or(0);
  }
  resolved.widths = read_widths(doc, font);
  facts.scale = read_font_matrix(doc, font);

  const Dictionary* descriptor = doc.get_dict(font, "FontDescriptor");
  facts.has_descriptor = descriptor && !descriptor->empty();
  if (facts.has_descriptor) {
    facts.descriptor_ascent = direct_number(*descriptor, "Ascent", kDefaultAscent);
    facts.descriptor_descent = direct_number(*descriptor, "Descent", kDefaultDescent);
    const double missing = direct_number(*descriptor, "MissingWidth", 0);
    if (missing > 0) facts.missing_width = missing;
  }
  resolved.ascent = facts.descriptor_ascent;
  resolved.descent = facts.descriptor_descent;

  if (const Object* to_unicode = font.find("ToUnicode")) {
    if (const document::DecodedBytes bytes = cache.decode_stream(doc, *to_unicode)) {
      resolved.to_unicode = parse_to_unicode_cmap(*bytes);
    }
  }
  if (facts.base_font) facts.base14 = canonical_base14_face(*facts.base_font);

  const Object* subtype_entry = font.find("Subtype");
  const std::string* subtype = subtype_entry ? subtype_entry->as_name() : nullptr;
  if (subtype && *subtype == "Type0") {
    read_composite_font(doc, font, cache, facts, resolved);
  } else {
    const bool type3 = subtype && *subtype == "Type3";
    if (type3 && !facts.has_descriptor) apply_type3_bbox(doc, font, facts.scale, resolved);
    read_simple_font(doc, font, facts.has_descriptor && !type3 ? descriptor : nullptr, cache,
                     reading, facts, resolved);
  }

  const bool own_widths = settle_widths_and_metrics(doc, facts, cache, resolved);
  if (!is_composite(resolved)) complete_simple_widths(facts, own_widths, resolved);
  if (facts.has_descriptor) give_glyphs_height(facts, resolved);
  resolved.style = read_font_style(doc, font, facts);
  return resolved;
}

}  // namespace tressa::fonts
