/*
 * Reads a text or choice form field's value from its widget and the fields above it, lays that
 * value out in the widget's rectangle, and passes the placed characters to the page's covered-text
 * filter. read_field_value collects the flags, value, default appearance, quadding, resources and
 * background colour. show_field_value then picks a font: the field's DR, then the form's DR, then
 * built-in standard metrics. It calls lay_out_field_value, clips each placed character and adds it
 * while charging the page's guards. Metrics are cached per page in FieldFonts, up to
 * kMaxFieldFontsPerPage entries, and multiline values are wrapped greedily at spaces.
 */
#include "content/form_field_text.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "base/pdf_text_string.h"
#include "base/unicode_properties.h"
#include "content/operand_reader.h"
#include "content/text_show.h"
#include "content/visibility.h"
#include "fonts/font_name.h"
#include "fonts/simple_encoding.h"
#include "fonts/standard_fonts.h"

namespace tressa::content {
namespace {

using model::Object;

// Field flags (Ff) and annotation flags (F), as bit values.
constexpr int64_t kMultilineFlag = int64_t{1} << 12;
constexpr int64_t kPasswordFlag = int64_t{1} << 13;
constexpr int64_t kComboFlag = int64_t{1} << 17;
// The shifts count bits from zero; read_field_value tests the widget's F against these two and the
// inherited Ff against the three above.
constexpr int64_t kHiddenFlag = int64_t{1} << 1;
constexpr int64_t kNoViewFlag = int64_t{1} << 5;

// Font sizes beyond this are read as this.
constexpr double kMaxFieldFontSize = 1000;

// The widget and the fields above it, nearest first.
class FieldChain {
 public:
  // Holds the widget plus at most kMaxFieldAncestors ancestors. The find stops a Parent loop,
  // which would otherwise repeat up to the cap; a missing or non-dictionary Parent also ends the
  // walk.
  FieldChain(const parser::PdfDoc& doc, const model::Dictionary& widget) : doc_(doc) {
    const model::Dictionary* node = &widget;
    while (node && chain_.size() <= kMaxFieldAncestors) {
      if (std::find(chain_.begin(), chain_.end(), node) != chain_.end()) break;
      chain_.push_back(node);
      node = doc.get_dict(*node, "Parent");
    }
  }

  // The entry `key` of the nearest dictionary that has it, resolved.
  const Object* inherited(std::string_view key) const {
    // Nearest first, so an entry on the widget overrides the same entry on any of its parents.
    for (const model::Dictionary* node : chain_) {
      if (const Object* value = doc_.get(*node, key)) return value;
    }
    return nullptr;
  }

 private:
  const parser::PdfDoc& doc_;
  std::vector<const model::Dictionary*> chain_;
};

// A null object or a non-integer value both give `fallback`.
int64_t integer_or(const Object* value, int64_t fallback) {
  const std::optional<int64_t> integer = value ? value->as_integer() : std::nullopt;
  return integer.value_or(fallback);
}

// The colour of numeric components (1 gray, 3 RGB, 4 CMYK), clamped.
std::optional<Rgb> color_of_components(std::span<const double> values) {
  // Only the first four values are used. Two components, or none, match no case and give no
  // colour.
  double clamped[4];
  const size_t n = std::min<size_t>(values.size(), 4);
  for (size_t i = 0; i < n; ++i) clamped[i] = clamp_color_channel(values[i]);
  const std::span<const double> components(clamped, n);
  switch (n) {
    case 1:
      return rgb_from_components(ColorSpaceKind::Gray, components);
    case 3:
      return rgb_from_components(ColorSpaceKind::Rgb, components);
    case 4:
      return rgb_from_components(ColorSpaceKind::Cmyk, components);
    default:
      return std::nullopt;
  }
}

std::optional<double> background_luminance(const parser::PdfDoc& doc,
                                           const model::Dictionary& widget) {
  // MK's BG must be an array of at most four numbers. An empty array, or any non-number entry,
  // gives no luminance, and then show_field_value skips its near-white test.
  const model::Array* items = doc.get_array(doc.get_dict(widget, "MK"), "BG");
  if (!items || items->size() > 4) return std::nullopt;
  double values[4];
  for (size_t i = 0; i < items->size(); ++i) {
    const std::optional<double> v = doc.get_number(*items, i);
    if (!v) return std::nullopt;
    values[i] = *v;
  }
  const std::optional<Rgb> color =
      color_of_components(std::span<const double>(values, items->size()));
  if (!color) return std::nullopt;
  return relative_luminance(*color);
}

// A text string, as far as it is laid out.
std::u32string decode_value(std::string_view bytes) {
  // Decoding stops at kMaxFieldValueChars characters.
  return base::decode_pdf_text_string(bytes, kMaxFieldValueChars);
}

// The label of the option whose export value is `value`, else `value`.
std::u32string choice_label(const parser::PdfDoc& doc, const model::Array* options,
                            const std::string& value) {
  if (options) {
    // Each option is either a plain string, which serves as both export value and label, or an
    // [export, label] pair. The first match wins, and only the first kMaxFieldOptions options are
    // searched.
    const size_t count = std::min(options->size(), kMaxFieldOptions);
    for (size_t i = 0; i < count; ++i) {
      const Object& option = *doc.get(*options, i);
      if (const std::string* text = option.as_string()) {
        if (*text == value) return decode_value(*text);
      } else if (const model::Array* pair = option.as_array(); pair && pair->size() >= 2) {
        const std::string* exported = doc.get_string(*pair, 0);
        const std::string* label = doc.get_string(*pair, 1);
        if (exported && label && *exported == value) return decode_value(*label);
      }
    }
  }
  return decode_value(value);
}

// The text of a choice field: the labels of its values, one per line.
std::u32string choice_text(const parser::PdfDoc& doc, const Object& value,
                           const model::Array* options) {
  std::u32string text;
  auto append = [&](const Object& item) {
    // V may be one string or an array of them (several selected options). Items that are not
    // strings are skipped, and appending stops once the cap is reached; one label can still
    // overshoot it, and read_field_value truncates afterwards.
    const std::string* bytes = doc.resolve(item).as_string();
    if (!bytes || text.size() >= kMaxFieldValueChars) return;
    if (!text.empty()) text.push_back(U'\n');
    text += choice_label(doc, options, *bytes);
  };
  if (const model::Array* values = value.as_array()) {
    const size_t count = std::min(values->size(), kMaxFieldOptions);
    for (size_t i = 0; i < count; ++i) append((*values)[i]);
  } else {
    append(value);
  }
  return text;
}

// Line breaks as '\n' (CR LF and CR included).
std::u32string with_line_feeds(std::u32string text) {
  std::u32string out;
  out.reserve(text.size());
  // For example "a\r\nb\rc" becomes "a\nb\nc": a CR LF pair gives one line feed, not two.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r') {
      out.push_back(U'\n');
      if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Wide and fullwidth characters with no known width are measured as one font size (see
// FieldFontMetrics::width).
bool is_wide(char32_t c) {
  const base::EastAsianWidth width = base::char_properties(c).east_asian_width;
  return width == base::EastAsianWidth::kWide || width == base::EastAsianWidth::kFullwidth;
}

// One line of a laid-out value: characters [begin, end) of the text.
struct Line {
  size_t begin = 0;
  size_t end = 0;
  // Widths here are in font-size units; lay_out_field_value multiplies them by the chosen size.
  double width = 0;  // in font sizes
};

double run_width(const std::u32string& text, size_t begin, size_t end,
                 const FieldFontMetrics& font) {
  double width = 0;
  for (size_t i = begin; i < end; ++i) width += font.width(text[i]);
  return width;
}

// Greedy wrapping of one paragraph [begin, end) at spaces to `available`
// font sizes. The space at a break belongs to neither line; a word wider
// than a line breaks between characters (at least one character a line).
void wrap_paragraph(const std::u32string& text, size_t begin, size_t end, double available,
                    const FieldFontMetrics& font, std::vector<Line>& lines) {
  // Trace, with every character and the space one unit wide and `available` 4, on "ab cd": the
  // first word fills [0,2) with width 2. Adding " cd" would reach 5, so that line is pushed and
  // "cd" starts [3,5). An empty paragraph pushes one empty line, which keeps a blank line's space.
  Line line{begin, begin, 0};
  bool empty = true;
  for (size_t i = begin; i < end;) {
    size_t word_end = i;
    while (word_end < end && text[word_end] != U' ') ++word_end;
    if (!empty) {
      const double added = font.width(U' ') + run_width(text, i, word_end, font);
      if (line.width + added <= available) {
        line.end = word_end;
        line.width += added;
      } else {
        lines.push_back(line);
        line = Line{i, i, 0};
        empty = true;
      }
    }
    if (empty) {
      for (size_t c = i; c < word_end; ++c) {
        const double w = font.width(text[c]);
        // The c > line.begin test keeps at least one character on each line, even when that
        // character alone is wider than the line.
        if (c > line.begin && line.width + w > available) {
          lines.push_back(line);
          line = Line{c, c, 0};
        }
        line.end = c + 1;
        line.width += w;
      }
      line.end = word_end;
      empty = false;
    }
    // May step past `end`, which ends the loop; consecutive spaces leave empty words that cost
    // only a space's width.
    i = word_end + 1;  // past the space that ends the word
  }
  lines.push_back(line);
}

}  // namespace

// Reads a string such as "/Helv 12 Tf 0 g". Operands are gathered until a keyword, each operator
// takes the last ones it needs, and a later Tf or colour operator overrides an earlier one. Any
// keyword, known or not, clears the operands.
DefaultAppearance parse_default_appearance(std::string_view da) {
  DefaultAppearance result;
  OperandReader reader(da);
  std::vector<Object> operands;
  while (std::optional<tokenizer::Token> token = reader.lexer.next_token()) {
    if (const tokenizer::Keyword* keyword = token->get_if<tokenizer::Keyword>()) {
      const size_t n = operands.size();
      switch (keyword->kind) {
        case tokenizer::KeywordKind::Tf:
          if (n >= 2) {
            if (const std::string* name = operands[n - 2].as_name()) result.font_name = *name;
            result.font_size = operand_number(operands[n - 1]);
          }
          break;
        case tokenizer::KeywordKind::g:
        case tokenizer::KeywordKind::rg:
        case tokenizer::KeywordKind::k: {
          // g takes one gray component, rg three RGB components and k four CMYK components.
          const size_t needed = keyword->kind == tokenizer::KeywordKind::g    ? 1
                                : keyword->kind == tokenizer::KeywordKind::rg ? 3
                                                                              : 4;
          if (n < needed) break;
          double values[4];
          bool numeric = true;
          for (size_t i = 0; i < needed; ++i) {
            numeric = numeric && is_number_operand(operands[n - needed + i]);
            values[i] = operand_number(operands[n - needed + i]);
          }
          // Colour operands that are not all numbers leave the earlier colour, if any, in place.
          if (numeric) {
            if (auto color = color_of_components(std::span<const double>(values, needed))) {
              result.color = color;
            }
          }
          break;
        }
        default:
          break;
      }
      operands.clear();
      continue;
    }
    if (std::optional<Object> operand = reader.parse_object_from_token(std::move(*token))) {
      if (operands.size() < kMaxOperands) operands.push_back(std::move(*operand));
    }
  }
  return result;
}

// Gives nothing for a hidden or NoView widget, a field that is neither Tx nor Ch, a missing V, a
// password field, a text value that is not a string, or a value holding only spaces, tabs and line
// breaks.
std::optional<FieldValue> read_field_value(const parser::PdfDoc& doc,
                                           const model::Dictionary& widget,
                                           const model::Dictionary* acro_form) {
  // F is read from the widget alone, not inherited.
  const int64_t annotation_flags = doc.get_int(widget, "F").value_or(0);
  if (annotation_flags & (kHiddenFlag | kNoViewFlag)) return std::nullopt;
  const FieldChain field(doc, widget);
  const Object* type = field.inherited("FT");
  const bool is_text = type && type->is_name("Tx");
  const bool is_choice = type && type->is_name("Ch");
  if (!is_text && !is_choice) return std::nullopt;
  const int64_t flags = integer_or(field.inherited("Ff"), 0);
  const Object* value = field.inherited("V");
  if (!value) return std::nullopt;

  FieldValue result;
  if (is_text) {
    if (flags & kPasswordFlag) return std::nullopt;
    const std::string* bytes = value->as_string();
    if (!bytes) return std::nullopt;
    result.text = decode_value(*bytes);
    result.multiline = (flags & kMultilineFlag) != 0;
  } else {
    const Object* options = field.inherited("Opt");
    result.text = choice_text(doc, *value, options ? options->as_array() : nullptr);
    // A list box shows each selected option on its own line. A combo box is single-line, so the
    // layout turns its line breaks into spaces.
    result.multiline = (flags & kComboFlag) == 0;
  }
  // Needed for choice fields, whose joined labels can exceed the cap.
  if (result.text.size() > kMaxFieldValueChars) result.text.resize(kMaxFieldValueChars);
  result.text = with_line_feeds(std::move(result.text));
  // Runs after the CR conversion, so an empty value or one like "\r\n" counts as blank.
  if (std::all_of(result.text.begin(), result.text.end(),
                  [](char32_t c) { return c == U' ' || c == U'\n' || c == U'\t'; })) {
    return std::nullopt;
  }

  // DA and Q come from the nearest field that has them, else from the AcroForm dictionary.
  const Object* da = field.inherited("DA");
  if (!da) da = doc.get(acro_form, "DA");
  if (const std::string* text = da ? da->as_string() : nullptr) {
    result.appearance = parse_default_appearance(*text);
  }
  const Object* quadding = field.inherited("Q");
  if (!quadding) quadding = doc.get(acro_form, "Q");
  // Values outside 0..2 are clamped: 5 becomes 2 (right-aligned) and -1 becomes 0 (left-aligned).
  // The value 1 centres the text.
  result.quadding = static_cast<int>(std::clamp<int64_t>(integer_or(quadding, 0), 0, 2));
  result.field_resources = field.inherited("DR");
  result.form_resources = doc.get(acro_form, "DR");
  result.background_luminance = background_luminance(doc, widget);
  return result;
}

namespace {

// The width of `code` in `font`, when positive and finite. A code of a
// composite font is taken to be as long as its value needs.
std::optional<double> code_width(const fonts::ResolvedFont& font, uint32_t code) {
  // The byte length follows from the value's size: 0x41 is one byte, 0x1234 two bytes, 0x123456
  // three bytes.
  const fonts::CharCode char_code{code, code > 0xFFFFFF ? 4u
                                        : code > 0xFFFF ? 3u
                                        : code > 0xFF   ? 2u
                                                        : 1u};
  const double width =
      fonts::glyph_width(font, fonts::width_code(font, char_code)) * font.glyph_scale;
  // Zero, negative, NaN and infinite widths are rejected, so FieldFontMetrics::width falls back.
  if (!(width > 0) || !std::isfinite(width)) return std::nullopt;
  return width;
}

}  // namespace

double FieldFontMetrics::width(char32_t c) const {
  // Lookup order: the simple-font table, then the composite font through its lowest code for the
  // character, then 1.0 for wide characters, else fallback_width.
  if (auto it = widths.find(c); it != widths.end()) return it->second;
  if (composite) {
    if (std::optional<uint32_t> code = fonts::find_in_runs(lowest_codes, c)) {
      if (std::optional<double> width = code_width(*composite, *code)) return *width;
    }
  }
  return is_wide(c) ? 1.0 : fallback_width;
}

FieldFontMetrics field_font_metrics(const fonts::ResolvedFont& font) {
  FieldFontMetrics metrics;
  if (!fonts::is_composite(font)) {
    // The lowest code wins when several show the same character.
    std::u32string text;
    // Only codes whose text is exactly one character are kept. try_emplace keeps the first entry,
    // so the lowest such code sets the width.
    for (uint32_t code = 0; code < 256; ++code) {
      fonts::code_text(font, fonts::CharCode{code, 1}, text);
      if (text.size() != 1) continue;
      if (std::optional<double> width = code_width(font, code)) {
        metrics.widths.try_emplace(text[0], *width);
      }
    }
  } else if (font.to_unicode) {
    // A map may cover millions of codes: the characters a value shows are
    // looked up as they come.
    metrics.composite = &font;
    metrics.lowest_codes = fonts::lowest_codes_by_char(*font.to_unicode);
  }
  // A composite font without ToUnicode gets only this fallback width.
  if (fonts::is_composite(font) && font.default_width > 0) {
    metrics.fallback_width = static_cast<double>(font.default_width) * font.glyph_scale;
  }
  const double ascent = font.ascent * font.glyph_scale;
  const double descent = font.descent * font.glyph_scale;
  // Ascent and descent are kept only when ascent is above descent. lay_out_field_value divides by
  // their difference.
  if (std::isfinite(ascent) && std::isfinite(descent) && ascent > descent) {
    metrics.ascent = ascent;
    metrics.descent = descent;
  }
  metrics.style = font.style;
  return metrics;
}

FieldFontMetrics standard_field_font_metrics(std::string_view name) {
  std::optional<fonts::Base14Metrics> base = fonts::base14_metrics(name);
  FieldFontMetrics metrics;
  // An unknown name is measured and styled as Helvetica.
  metrics.style.name = base ? std::string(name) : std::string("Helvetica");
  metrics.style.bold = fonts::name_says_bold(metrics.style.name);
  metrics.style.italic = fonts::name_says_italic(metrics.style.name);
  if (!base) base = fonts::base14_metrics("Helvetica");
  if (!base) return metrics;
  // Base-14 widths are indexed by WinAnsi code; codes with no WinAnsi character, or with zero
  // width, are skipped.
  for (uint32_t code = 0; code < base->widths.size() && code < 256; ++code) {
    const std::optional<char32_t> c = fonts::win_ansi_char(code);
    const double width = base->widths[code] * base->glyph_scale;
    if (c && width > 0) metrics.widths.try_emplace(*c, width);
  }
  const double ascent = base->ascent * base->glyph_scale;
  const double descent = base->descent * base->glyph_scale;
  if (ascent > descent) {
    metrics.ascent = ascent;
    metrics.descent = descent;
  }
  return metrics;
}

FieldLayout lay_out_field_value(const FieldValue& value, const geometry::Rect& rect,
                                const FieldFontMetrics& font) {
  FieldLayout layout;
  const double width = rect.max_x - rect.min_x;
  const double height = rect.max_y - rect.min_y;
  // A rectangle with no area, or with infinite or NaN size, gives an empty layout.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
    return layout;
  }
  // A field too small for the padding gets none.
  const double pad_x = width > 2 * kFieldPadding ? kFieldPadding : 0;
  const double pad_y = height > 2 * kFieldPadding ? kFieldPadding : 0;
  const double inner_width = width - 2 * pad_x;
  const double inner_height = height - 2 * pad_y;
  const double extent = font.ascent - font.descent;

  // Single-line fields show line breaks as spaces.
  std::u32string text = value.text;
  if (!value.multiline) std::replace(text.begin(), text.end(), U'\n', U' ');
  std::replace(text.begin(), text.end(), U'\t', U' ');

  // With no usable DA size, the size fills the height: for example an inner height of 20 and
  // extent 1 give 20. Multiline fields cap that at kMultilineAutoFontSize. A single line of 15
  // units in an inner width of 150 would need 300, so the size shrinks to 10.
  double size = value.appearance.font_size;
  if (!(size > 0) || !std::isfinite(size)) {
    size = inner_height / extent;
    if (value.multiline) {
      size = std::min(size, kMultilineAutoFontSize);
    } else {
      const double text_width = run_width(text, 0, text.size(), font);
      if (text_width * size > inner_width && text_width > 0) size = inner_width / text_width;
    }
  }
  size = std::min(size, kMaxFieldFontSize);
  if (!(size > 0) || !std::isfinite(size)) return layout;
  layout.font_size = size;

  std::vector<Line> lines;
  if (value.multiline) {
    size_t begin = 0;
    // Using <= makes a trailing '\n' add a final empty paragraph, so "a\n" lays out as two lines.
    while (begin <= text.size()) {
      size_t end = text.find(U'\n', begin);
      if (end == std::u32string::npos) end = text.size();
      wrap_paragraph(text, begin, end, inner_width / size, font, lines);
      begin = end + 1;
    }
  } else {
    lines.push_back(Line{0, text.size(), run_width(text, 0, text.size(), font)});
  }

  // The step is at least kFieldLineSpacing font sizes, even for a font with a tighter extent.
  const double step = std::max(extent, kFieldLineSpacing) * size;
  // Multiline text starts one ascent below the padded top. A single line is centred: with min_y
  // 100, height 20, size 10, ascent 0.8 and descent -0.2, the baseline is 100 + 5 + 2 = 107 and
  // the glyph spans 105 to 115.
  double baseline = value.multiline
                        ? rect.max_y - pad_y - font.ascent * size
                        : rect.min_y + (height - extent * size) / 2 - font.descent * size;
  layout.chars.reserve(text.size());
  for (const Line& line : lines) {
    // Lines wholly below the field show nothing, nor do the ones after them.
    if (baseline + font.ascent * size < rect.min_y) break;
    const double line_width = line.width * size;
    double x = rect.min_x + pad_x;
    // Centring uses the full width and ignores the padding.
    if (value.quadding == 1) x = rect.min_x + (width - line_width) / 2;
    if (value.quadding == 2) x = rect.max_x - pad_x - line_width;
    for (size_t i = line.begin; i < line.end; ++i) {
      // The rest of a line that has left the field shows nothing.
      if (x > rect.max_x) break;
      const double advance = font.width(text[i]) * size;
      layout.chars.push_back(
          PlacedChar{text[i], geometry::Rect{x, baseline + font.descent * size, x + advance,
                                             baseline + font.ascent * size}});
      x += advance;
    }
    baseline -= step;
  }
  return layout;
}

void show_field_value(const PageContentContext& page, const FieldValue& value,
                      const geometry::Rect& rect, const std::optional<geometry::Rect>& page_clip,
                      FieldFonts& fonts) {
  // Laying out a value costs about what running a stream of its length
  // does, and is charged like one.
  if (page.guards.chars_left == 0 || !page.guards.charge_nested_run(value.text.size())) return;
  if (value.appearance.color && value.background_luminance) {
    const double text = relative_luminance(*value.appearance.color);
    // Near-white text that cannot be told apart from the widget's background is dropped whole.
    if (is_near_white(text) && !luminances_distinguishable(text, *value.background_luminance)) {
      return;
    }
  }
  // The DA font from the field's resources, then the form's; a name
  // neither holds is measured as the standard font of that name.
  const FieldFontMetrics* metrics = nullptr;
  const std::string name = value.appearance.font_name.value_or("Helvetica");
  for (const Object* resources : {value.field_resources, value.form_resources}) {
    if (!resources || metrics) continue;
    fonts::FontNameIndex& names = page.fonts.names_for(resources);
    const std::optional<size_t> index =
        page.fonts.ensure_font(page.doc, page.streams, resources, names, name);
    if (!index || *index >= page.fonts.fonts.size()) continue;
    auto it = fonts.by_font.find(*index);
    if (it == fonts.by_font.end()) {
      // Once the cache is full, the loop stops with no metrics, and the fallback below measures
      // the value as Helvetica.
      if (fonts.by_font.size() + fonts.standard.size() >= kMaxFieldFontsPerPage) break;
      it = fonts.by_font.emplace(*index, field_font_metrics(page.fonts.fonts[*index])).first;
    }
    metrics = &it->second;
  }
  if (!metrics) {
    const bool room = fonts.by_font.size() + fonts.standard.size() < kMaxFieldFontsPerPage;
    auto it = fonts.standard.find(room ? name : std::string("Helvetica"));
    if (it == fonts.standard.end()) {
      const std::string key = room ? name : std::string("Helvetica");
      it = fonts.standard.emplace(key, standard_field_font_metrics(key)).first;
    }
    metrics = &it->second;
  }

  const FieldLayout layout = lay_out_field_value(value, rect, *metrics);
  const uint32_t style = intern_style(page.accumulator.styles(), metrics->style, layout.font_size,
                                      value.appearance.color.value_or(Rgb{0, 0, 0}));
  // The clip is the widget's rectangle intersected with the page clip, when there is one.
  geometry::Rect clip = rect;
  if (page_clip) {
    clip = geometry::Rect{
        base::max_num(clip.min_x, page_clip->min_x), base::max_num(clip.min_y, page_clip->min_y),
        base::min_num(clip.max_x, page_clip->max_x), base::min_num(clip.max_y, page_clip->max_y)};
  }
  uint64_t& chars_left = page.guards.chars_left;
  for (const PlacedChar& placed : layout.chars) {
    const std::optional<geometry::Rect> box = clip_glyph_box(placed.box, clip, false);
    if (!box) continue;
    // Characters clipped away entirely do not use up the budget; only characters that are added
    // do.
    if (chars_left == 0) break;
    --chars_left;
    page.accumulator.add_char(layout.font_size,
                              text::PageChar{page.page_index, *box, placed.ch, style});
  }
  // Ends the block, so a field's characters never join the text shown after them.
  page.accumulator.flush_current_text_block();
}

}  // namespace tressa::content
