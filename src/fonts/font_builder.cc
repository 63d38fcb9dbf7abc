#include "fonts/font_builder.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "document/page_tree.h"
#include "fonts/cid_font.h"
#include "fonts/cmap.h"
#include "fonts/font_name.h"
#include "fonts/font_program.h"
#include "fonts/simple_encoding.h"
#include "fonts/simple_font_text.h"
#include "fonts/standard_fonts.h"
#include "fonts/truetype_metrics.h"

namespace tressa::fonts {

namespace {

using model::Array;
using model::Dictionary;
using model::Object;

constexpr double kDefaultAscent = 800;
constexpr double kDefaultDescent = -200;
constexpr double kDefaultScale = 0.001;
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

// Rounds to the nearest integer, halves away from zero. A NaN gives 0 and
// values beyond the int64_t range saturate, so no input makes the
// conversion undefined.
int64_t round_to_i64(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // 2^63 is exactly representable; every double below it converts.
  constexpr double kLimit = 9223372036854775808.0;
  if (rounded >= kLimit) return std::numeric_limits<int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}

// The scale entries a and d of "FontMatrix" (only these two are used).
struct FontScale {
  double a = kDefaultScale;
  double d = kDefaultScale;
};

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

// Type 3 fonts without a descriptor take their vertical extent from
// "FontBBox". A box whose height in text space is implausible (outside 0.2
// to 3, or not a number) is replaced by one text-space unit centred on it.
void apply_type3_bbox(const parser::PdfDoc& doc, const Dictionary& font, FontScale scale,
                      FontMetrics& metrics) {
  const Object* bbox_entry = doc.get(font, "FontBBox");
  if (!bbox_entry) return;
  std::optional<geometry::Rect> bbox = document::parse_rect(*bbox_entry);
  if (!bbox) return;
  const double y0 = bbox->min_y;
  const double y1 = bbox->max_y;
  const double k = std::fabs(scale.d) > 1e-9 ? scale.d : scale.a;
  const double height = std::fabs(k * (y1 - y0));
  if (height >= 0.2 && height <= 3) {
    metrics.ascent = y1;
    metrics.descent = y0;
    return;
  }
  const double half = 0.5 / std::fmax(std::fabs(scale.a), 1e-9);
  const double mid = (y0 + y1) * 0.5;
  metrics.ascent = mid + half;
  metrics.descent = mid - half;
}

bool is_identity_cmap_name(const std::string& name) {
  return name == "Identity-H" || name == "Identity-V" || name == "Identity#2DH" ||
         name == "Identity#2DV";
}

// The encoding CMap of a composite font: an embedded stream, Identity, or
// a predefined CMap by name. Sets `encoding` or `predefined_cmap` and the
// writing mode.
void read_composite_encoding(const parser::PdfDoc& doc, const Dictionary& font,
                             document::DecodedStreamCache& cache, FontMetrics& metrics) {
  // The entry itself keys the decoded stream.
  const Object* entry = font.find("Encoding");
  if (!entry) return;
  const Object& value = doc.resolve(*entry);
  if (value.as_stream()) {
    const document::DecodedBytes bytes = cache.decode_stream(doc, *entry);
    if (!bytes) return;
    metrics.encoding = parse_encoding_cmap(*bytes);
    metrics.vertical = metrics.encoding->vertical;
    return;
  }
  const std::string* name = value.as_name();
  if (!name) return;
  if (is_identity_cmap_name(*name)) {
    EncodingMap identity;
    identity.codespace.push_back(CodespaceRange{2, 0x0000, 0xFFFF});
    identity.vertical = name->back() == 'V';
    metrics.vertical = identity.vertical;
    metrics.encoding = std::move(identity);
    return;
  }
  if (std::optional<PredefinedCMap> cmap = find_predefined_cmap(*name)) {
    metrics.vertical = cmap->vertical;
    metrics.predefined_cmap = cmap;
  }
}

// Walks a "W" array: "c [w1 w2 ...]" gives one range per width starting at
// code c, "c1 c2 w" gives one range for c1..c2. Anything that fits neither
// form is stepped over one element at a time.
std::vector<WidthRange> read_cid_widths(const parser::PdfDoc& doc, const Array& w) {
  std::vector<WidthRange> ranges;
  const size_t n = w.size();
  size_t i = 0;
  while (i < n) {
    std::optional<int64_t> start = doc.get_int(w, i);
    if (!start) {
      ++i;
      continue;
    }
    if (i + 1 >= n) break;
    const Object& next = *doc.get(w, i + 1);
    if (const Array* list = next.as_array()) {
      uint32_t code = static_cast<uint32_t>(*start);
      for (const Object& element : *list) {
        if (std::optional<double> width = element.as_number()) {
          ranges.push_back(WidthRange{round_to_i64(*width), code, code});
        }
        ++code;
      }
      i += 2;
    } else if (std::optional<int64_t> end = next.as_integer()) {
      if (i + 2 >= n) break;
      const double width = doc.get_number(w, i + 2).value_or(0);
      ranges.push_back(WidthRange{round_to_i64(width), static_cast<uint32_t>(*start),
                                  static_cast<uint32_t>(*end)});
      i += 3;
    } else {
      ++i;
    }
  }
  return ranges;
}

// The first element of "DescendantFonts", resolved, when it is a dictionary.
const Dictionary* find_descendant(const parser::PdfDoc& doc, const Dictionary& font) {
  const Array* descendants = doc.get_array(font, "DescendantFonts");
  return descendants ? doc.get_dict(*descendants, 0) : nullptr;
}

void read_descendant_widths(const parser::PdfDoc& doc, const Dictionary& descendant,
                            FontMetrics& metrics) {
  metrics.default_width = 1000;
  if (std::optional<double> value = doc.get_number(descendant, "DW")) {
    metrics.default_width = round_to_i64(*value);
  }
  if (const Array* w = doc.get_array(descendant, "W")) {
    metrics.cid_widths = read_cid_widths(doc, *w);
  }
}

// Vertical metrics of `from` (in its own glyph units) expressed in the glyph
// units of `metrics`; false when either scale is too small to divide by.
bool rescale_vertical(double ascent, double descent, double from_scale, FontMetrics& metrics) {
  if (!(std::fabs(metrics.glyph_scale) > 1e-9) || !(std::fabs(from_scale) > 1e-9)) return false;
  const double factor = from_scale / metrics.glyph_scale;
  metrics.ascent = ascent * factor;
  metrics.descent = descent * factor;
  return true;
}

void apply_ttf_metrics(const TtfMetrics& ttf, FontMetrics& metrics) {
  metrics.widths.assign(ttf.widths.begin(), ttf.widths.end());
  metrics.first_char = 0;
  metrics.ascent = ttf.ascent;
  metrics.descent = ttf.descent;
  metrics.glyph_scale = ttf.glyph_scale;
}

bool has_positive_width(const std::vector<double>& widths) {
  return std::any_of(widths.begin(), widths.end(), [](double w) { return w > 0; });
}

// Sorted copy of the CID widths, kept only when the ranges do not overlap.
std::optional<std::vector<WidthRange>> sorted_width_ranges(const std::vector<WidthRange>& ranges) {
  if (ranges.size() < 2) return std::nullopt;
  std::vector<WidthRange> sorted = ranges;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WidthRange& x, const WidthRange& y) { return x.first < y.first; });
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].first <= sorted[i - 1].last) return std::nullopt;
  }
  return sorted;
}

// What build_font_metrics learns from the font dictionary before it settles
// widths and vertical metrics.
struct FontFacts {
  std::optional<std::string> base_font;
  std::optional<Base14Spec> base14;
  FontScale scale;
  bool has_descriptor = false;
  double descriptor_ascent = kDefaultAscent;
  double descriptor_descent = kDefaultDescent;
  // The descriptor's "MissingWidth" when it is a number above 0.
  std::optional<double> missing_width;
  // The dictionary that carries the font program's descriptor: the
  // descendant of a composite font, else the font itself.
  const Dictionary* program_dict = nullptr;
  // Metrics of a simple font's embedded program (any kind), widths by the
  // glyph each code shows; nothing when it was not opened.
  std::optional<TtfMetrics> program_metrics;
  bool program_truetype = false;
};

// Width source and glyph scale, the height check of standard fonts, the
// built-in metrics of non-embedded standard fonts and the last-resort widths.
// True when `widths` are still the ones the font dictionary gave.
bool settle_widths_and_metrics(const parser::PdfDoc& doc, const FontFacts& facts,
                               document::DecodedStreamCache& cache, FontMetrics& metrics) {
  bool own_widths = !metrics.widths.empty();
  const double scale0 = metrics.cid_widths.empty() ? facts.scale.a : kDefaultScale;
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
  if (!metrics.widths.empty()) {
    metrics.glyph_scale = scale0;
  } else if (!metrics.cid_widths.empty()) {
    metrics.glyph_scale = kDefaultScale;
  } else if (facts.program_metrics && !facts.program_truetype && std::fabs(scale0) > 1e-9) {
    metrics.glyph_scale = scale0;
    metrics.first_char = 0;
    for (double w : facts.program_metrics->widths) {
      metrics.widths.push_back(w * facts.program_metrics->glyph_scale / scale0);
    }
  } else {
    if (!ttf_read) ttf = extract_ttf_metrics(doc, program, cache);
    ttf_read = true;
    if (ttf) {
      apply_ttf_metrics(*ttf, metrics);
    } else {
      metrics.glyph_scale = scale0;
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
          fixed = rescale_vertical(ttf->ascent, ttf->descent, ttf->glyph_scale, metrics);
        }
      }
      if (!fixed && builtin) {
        rescale_vertical(builtin->ascent, builtin->descent, builtin->glyph_scale, metrics);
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
      metrics.ascent = builtin->ascent;
      metrics.descent = builtin->descent;
      metrics.glyph_scale = builtin->glyph_scale;
      if (!has_positive_width(metrics.widths) && metrics.cid_widths.empty()) {
        metrics.widths = builtin->widths;
        metrics.first_char = 0;
        own_widths = false;
      }
      if (metrics.default_width < 1) metrics.default_width = builtin->default_width;
    }
  }

  if (metrics.widths.empty() && metrics.cid_widths.empty() && builtin) {
    metrics.widths = builtin->widths;
    metrics.first_char = 0;
  }
  return own_widths;
}

// The width of a simple font's code when the font's own widths give none,
// in the font's glyph units: the program's glyph, else the tables of a
// standard font with the same metrics; 0 when neither knows one.
double code_width_from_other_sources(const FontFacts& facts, const FontMetrics& metrics,
                                     const std::optional<Base14Spec>& compatible, uint32_t code) {
  const double glyph_scale = metrics.glyph_scale;
  if (facts.program_metrics && code < facts.program_metrics->widths.size()) {
    const double w = facts.program_metrics->widths[code];
    if (w > 0) return w * facts.program_metrics->glyph_scale / glyph_scale;
  }
  if (compatible) {
    const std::u32string_view text =
        code < metrics.simple_text.size() ? std::u32string_view(metrics.simple_text[code]) : U"";
    if (std::optional<double> w = standard_glyph_width(*compatible, code, text)) {
      return *w * kDefaultScale / glyph_scale;
    }
  }
  return 0;
}

// Widths of a simple font's codes that its width source leaves out. Widths
// from the "Widths" array stand as given; the codes outside it take
// "MissingWidth", else a width from the program or a metric-compatible
// standard font. Widths taken from elsewhere (a program, the built-in
// tables) are completed where they are 0 and the code has text.
void complete_simple_widths(const FontFacts& facts, bool own_widths, FontMetrics& metrics) {
  if (!(std::fabs(metrics.glyph_scale) > 1e-9)) return;
  const std::optional<Base14Spec> compatible =
      facts.base_font ? metric_compatible_spec(*facts.base_font) : std::nullopt;
  if (!facts.program_metrics && !compatible && !facts.missing_width) return;
  auto has_text = [&](uint32_t code) {
    return code >= metrics.simple_text.size() || !metrics.simple_text[code].empty();
  };
  if (own_widths) {
    std::vector<double> fallback(kSimpleCodeCount, 0.0);
    bool any = false;
    for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
      const int64_t c = code;
      if (c >= metrics.first_char &&
          static_cast<uint64_t>(c - metrics.first_char) < metrics.widths.size()) {
        continue;
      }
      double w = facts.missing_width.value_or(0);
      if (w <= 0) w = code_width_from_other_sources(facts, metrics, compatible, code);
      fallback[code] = w;
      any = any || w != 0;
    }
    if (any) metrics.fallback_widths = std::move(fallback);
    return;
  }
  if (metrics.first_char != 0 || metrics.widths.size() > kSimpleCodeCount) return;
  metrics.widths.resize(kSimpleCodeCount, 0.0);
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    if (metrics.widths[code] != 0 || !has_text(code)) continue;
    double w = code_width_from_other_sources(facts, metrics, compatible, code);
    if (w <= 0) w = facts.missing_width.value_or(0);
    metrics.widths[code] = w;
  }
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
                                          const FontMetrics& metrics) {
  FT_Face face = program.face.get();
  if (face->units_per_EM == 0) return std::nullopt;
  TtfMetrics out;
  out.widths.assign(kSimpleCodeCount, 0.0);
  for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
    const int64_t c = code;
    const bool own = c >= metrics.first_char &&
                     static_cast<uint64_t>(c - metrics.first_char) < metrics.widths.size();
    if (!own && glyphs.glyphs[code] != 0) {
      out.widths[code] = glyph_advance(face, glyphs.glyphs[code]).value_or(0);
    }
  }
  out.ascent = face->ascender;
  out.descent = face->descender;
  out.glyph_scale = 1.0 / face->units_per_EM;
  return out;
}

// Text and program metrics of a simple font. The program is read when
// something needs it: no widths, glyphs without height, or (unless
// deferred) the text of codes.
void read_simple_font(const parser::PdfDoc& doc, const Dictionary& font,
                      const Dictionary* descriptor, document::DecodedStreamCache& cache,
                      ProgramReading reading, FontFacts& facts, FontMetrics& metrics) {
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
      metrics.widths.empty() || facts.descriptor_ascent == facts.descriptor_descent;
  const bool text_uses_program = has_program && (!named_base || source.symbolic);
  if (has_program && (cannot_do_without || text_uses_program)) {
    // Without a ToUnicode map the first code shown needs the program.
    if (cannot_do_without || reading == ProgramReading::kNow || !metrics.to_unicode) {
      program = open_font_program(doc, *descriptor, cache);
    } else {
      metrics.program_pending = true;
    }
  }
  source.program = program ? &*program : nullptr;
  SimpleFontGlyphs glyphs = simple_font_glyphs(source);
  if (program) {
    facts.program_metrics = program_metrics(*program, glyphs, metrics);
    facts.program_truetype = program->truetype;
  }
  metrics.simple_text = std::move(glyphs.text);
  // The ToUnicode map goes over the encoding: each code then finds its text
  // in one place.
  if (metrics.to_unicode) {
    for (uint32_t code = 0; code < kSimpleCodeCount; ++code) {
      metrics.to_unicode->with_text(code, [&](std::u32string_view text) {
        metrics.simple_text[code] = text;
        metrics.to_unicode_codes.set(code);
      });
    }
  }
  for (std::u32string& text : metrics.simple_text) std::erase_if(text, is_hidden_code_char);
}

// CID text sources and vertical metrics of a composite font's descendant.
void read_descendant_text(const parser::PdfDoc& doc, const Dictionary& descendant,
                          document::DecodedStreamCache& cache, FontMetrics& metrics) {
  if (!metrics.collection) metrics.collection = cid_system_collection(doc, descendant);
  const bool has_to_unicode = metrics.to_unicode && !metrics.to_unicode->empty();
  const bool cids_of_collection = metrics.predefined_cmap && metrics.collection;
  if (!has_to_unicode && !cids_of_collection) {
    // A TrueType program's own cmap names its glyphs better than a
    // collection the font may only claim; other programs' CIDs follow the
    // collection when there is one.
    const Dictionary* descriptor = doc.get_dict(descendant, "FontDescriptor");
    if (descriptor && (descriptor->find("FontFile2") || !metrics.collection)) {
      if (std::optional<FontProgram> program = open_font_program(doc, *descriptor, cache)) {
        if (program->truetype || !metrics.collection) {
          metrics.cid_text = cid_characters(doc, descendant, *program, cache);
        }
      }
    }
  }
  if (metrics.vertical) read_vertical_metrics(doc, descendant, metrics);
}

// A descriptor whose ascent equals its descent gives glyphs no height: the
// program's ascender and descender replace them, else a nominal 0.8 and
// -0.2 em.
void give_glyphs_height(const FontFacts& facts, FontMetrics& metrics) {
  if (metrics.ascent != metrics.descent || !(std::fabs(metrics.glyph_scale) > 1e-9)) return;
  if (facts.program_metrics && facts.program_metrics->ascent != facts.program_metrics->descent &&
      rescale_vertical(facts.program_metrics->ascent, facts.program_metrics->descent,
                       facts.program_metrics->glyph_scale, metrics)) {
    return;
  }
  rescale_vertical(kDefaultAscent, kDefaultDescent, kDefaultScale, metrics);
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

FontMetrics build_font_metrics(const parser::PdfDoc& doc, const Dictionary& font,
                               document::DecodedStreamCache& cache, ProgramReading reading) {
  FontMetrics metrics;
  if (font.empty()) return metrics;

  FontFacts facts;
  facts.program_dict = &font;
  if (const std::string* name = doc.get_name(font, "BaseFont")) facts.base_font = *name;
  if (const Object* first = font.find("FirstChar")) {
    metrics.first_char = first->as_integer().value_or(0);
  }
  metrics.widths = read_widths(doc, font);
  facts.scale = read_font_matrix(doc, font);

  const Dictionary* descriptor = doc.get_dict(font, "FontDescriptor");
  facts.has_descriptor = descriptor && !descriptor->empty();
  if (facts.has_descriptor) {
    facts.descriptor_ascent = direct_number(*descriptor, "Ascent", kDefaultAscent);
    facts.descriptor_descent = direct_number(*descriptor, "Descent", kDefaultDescent);
    const double missing = direct_number(*descriptor, "MissingWidth", 0);
    if (missing > 0) facts.missing_width = missing;
  }
  metrics.ascent = facts.descriptor_ascent;
  metrics.descent = facts.descriptor_descent;

  if (const Object* to_unicode = font.find("ToUnicode")) {
    if (const document::DecodedBytes bytes = cache.decode_stream(doc, *to_unicode)) {
      metrics.to_unicode = parse_to_unicode_cmap(*bytes);
    }
  }
  if (facts.base_font) facts.base14 = canonical_base14_spec(*facts.base_font);

  const Object* subtype_entry = font.find("Subtype");
  const std::string* subtype = subtype_entry ? subtype_entry->as_name() : nullptr;
  if (subtype && *subtype == "Type0") {
    const Dictionary* descendant = find_descendant(doc, font);
    if (descendant) facts.program_dict = descendant;
    read_composite_encoding(doc, font, cache, metrics);
    // A predefined CMap's CIDs are those of its collection.
    if (metrics.predefined_cmap) metrics.collection = metrics.predefined_cmap->collection;
    // Without a usable encoding CMap, codes are cut by the ToUnicode map's
    // codespace.
    if (!is_composite(metrics) && metrics.to_unicode) {
      metrics.encoding = EncodingMap{metrics.to_unicode->codespace, {}, false};
    }
    if (descendant && !descendant->empty()) {
      read_descendant_widths(doc, *descendant, metrics);
      read_descendant_text(doc, *descendant, cache, metrics);
    }
  } else {
    const bool type3 = subtype && *subtype == "Type3";
    if (type3 && !facts.has_descriptor) apply_type3_bbox(doc, font, facts.scale, metrics);
    read_simple_font(doc, font, facts.has_descriptor && !type3 ? descriptor : nullptr, cache,
                     reading, facts, metrics);
  }

  const bool own_widths = settle_widths_and_metrics(doc, facts, cache, metrics);
  if (!is_composite(metrics)) complete_simple_widths(facts, own_widths, metrics);
  if (facts.has_descriptor) give_glyphs_height(facts, metrics);
  metrics.sorted_cid_widths = sorted_width_ranges(metrics.cid_widths);
  if (!metrics.sorted_cid_widths && metrics.cid_widths.size() > kMaxScannedCidWidths) {
    metrics.cid_width_segments = first_match_width_segments(metrics.cid_widths);
  }
  metrics.style = read_font_style(doc, font, facts);
  return metrics;
}

}  // namespace tressa::fonts
