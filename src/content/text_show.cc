#include "content/text_show.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "base/utf8.h"

namespace tressa::content {
namespace {

// The per-string constants of glyph placement and the emission of one
// glyph's characters.
class GlyphPlacer {
 public:
  // `state` is advanced; `judged` (the same state, or a copy that the
  // visibility rules see differently) decides what can be seen.
  GlyphPlacer(const TextShowContext& ctx, const fonts::ResolvedFont& font, TextState& state,
              const TextState& judged, bool near_white)
      : ctx_(ctx), font_(font), state_(state), judged_(judged), near_white_(near_white) {
    const geometry::Matrix& tm = state.text_matrix;
    const geometry::Matrix& ctm = ctx.ctm;
    font_size_ = state.font_size;
    scaling_ = state.horizontal_scaling / 100.0;
    const double xx = font_size_ * scaling_ * tm.a;
    const double xy = font_size_ * scaling_ * tm.b;
    const double yx = font_size_ * tm.c;
    const double yy = font_size_ * tm.d;
    x_axis_ = geometry::Point{ctm.a * xx + ctm.c * xy, ctm.b * xx + ctm.d * xy};
    y_axis_ = geometry::Point{ctm.a * yx + ctm.c * yy, ctm.b * yx + ctm.d * yy};
    const geometry::Point& y_axis = y_axis_;
    // Glyphs advance along the text x axis, or down its y axis in vertical
    // writing; a negative scaling or size turns the advance round with the
    // axis.
    direction_ = font.vertical ? text::direction_of_advance(-y_axis.x, -y_axis.y)
                               : text::direction_of_advance(x_axis_.x, x_axis_.y);
    rise_x_ = state.rise * tm.c;
    rise_y_ = state.rise * tm.d;
    // The glyph's vertical extent along the y axis is the same for every
    // glyph of the string: only its range in page space is kept.
    const double v_low = font.descent * font.glyph_scale;
    const double v_high = font.ascent * font.glyph_scale;
    std::tie(y_min_.x, y_max_.x) = std::minmax(v_low * y_axis.x, v_high * y_axis.x);
    std::tie(y_min_.y, y_max_.y) = std::minmax(v_low * y_axis.y, v_high * y_axis.y);
    // The size on the page: the length of the glyphs' em along the text's
    // y axis (one text-space unit for every font, Type 3 ones included).
    // Written out rather than std::hypot, whose glibc 2.35 symbol would make
    // the wheel refuse older systems.
    const double size = std::sqrt(y_axis.x * y_axis.x + y_axis.y * y_axis.y);
    style_ = intern_style(ctx.accumulator.styles(), font.style, size, state.style_color);
  }

  // Places one glyph of width code `wcode` whose text is `text`, emits its
  // characters and advances the text matrix.
  void show(uint32_t wcode, const std::u32string& text) {
    if (font_.vertical) {
      show_vertical(wcode, text);
      return;
    }
    const double w = fonts::glyph_width(font_, wcode) * font_.glyph_scale;
    const bool has_space = std::find(text.begin(), text.end(), U' ') != text.end();
    const double tx =
        scaling_ * (font_size_ * w + state_.char_spacing + (has_space ? state_.word_spacing : 0));
    geometry::Matrix& tm = state_.text_matrix;
    const size_t n = text.size();
    if (ctx_.actual_text) {
      collect(box_at(tm.e, tm.f, w), x_axis_);
    } else if (n == 1) {
      emit(box_at(tm.e, tm.f, w), text[0]);
    } else if (n > 1) {
      const double part_width = w / static_cast<double>(n);
      for (size_t i = 0; i < n; ++i) {
        const double shift = static_cast<double>(i) * tx / static_cast<double>(n);
        emit(box_at(tm.e + shift * tm.a, tm.f + shift * tm.b, part_width), text[i]);
      }
    }
    tm.e += tx * tm.a;
    tm.f += tx * tm.b;
  }

 private:
  // Vertical writing: the text position is the glyph's vertical origin; the
  // glyph spans its width across, offset by the origin's position vector,
  // and its vertical displacement downwards, which is also the advance.
  // Word and character spacing move along the same (text-space y) axis.
  void show_vertical(uint32_t cid, const std::u32string& text) {
    const double s = font_.glyph_scale;
    const double w0 = fonts::glyph_width(font_, cid);
    const fonts::VerticalMetrics vm = fonts::vertical_metrics(font_, cid, w0);
    const bool has_space = std::find(text.begin(), text.end(), U' ') != text.end();
    const double ty =
        font_size_ * vm.advance * s + state_.char_spacing + (has_space ? state_.word_spacing : 0);
    const double u0 = -vm.origin_x * s;
    const double u1 = (w0 - vm.origin_x) * s;
    const double v_extent = vm.advance * s;
    geometry::Matrix& tm = state_.text_matrix;
    const size_t n = ctx_.actual_text ? 0 : text.size();
    if (ctx_.actual_text) {
      collect(vertical_box(tm.e, tm.f, u0, u1, v_extent, 0), {-y_axis_.x, -y_axis_.y});
    }
    for (size_t i = 0; i < n; ++i) {
      // Part i of n of the glyph's vertical extent, in order along it.
      const double v0 = v_extent * static_cast<double>(i) / static_cast<double>(n);
      const double v1 = v_extent * static_cast<double>(i + 1) / static_cast<double>(n);
      emit(vertical_box(tm.e, tm.f, u0, u1, v0, v1), text[i]);
    }
    tm.e += ty * tm.c;
    tm.f += ty * tm.d;
  }

  // The page-space box over the corners O' + u X' + v Y' of a glyph of a
  // vertical font (u across in horizontally scaled units, v along the
  // column, both in text-space units before the font size).
  geometry::Rect vertical_box(double e, double f, double u0, double u1, double v0,
                              double v1) const {
    const geometry::Point o = ctx_.ctm.apply(e + rise_x_, f + rise_y_);
    // Each axis's extreme combines the extremes of both terms.
    const double ux0 = u0 * x_axis_.x, ux1 = u1 * x_axis_.x;
    const double uy0 = u0 * x_axis_.y, uy1 = u1 * x_axis_.y;
    const double vx0 = v0 * y_axis_.x, vx1 = v1 * y_axis_.x;
    const double vy0 = v0 * y_axis_.y, vy1 = v1 * y_axis_.y;
    return geometry::Rect{o.x + std::min(ux0, ux1) + std::min(vx0, vx1),
                          o.y + std::min(uy0, uy1) + std::min(vy0, vy1),
                          o.x + std::max(ux0, ux1) + std::max(vx0, vx1),
                          o.y + std::max(uy0, uy1) + std::max(vy0, vy1)};
  }

  // The page-space box of a glyph whose text-space origin is the text
  // matrix translation (e, f) and whose width is `u` text-space units.
  // The corners are O' + u X' + v Y' for u in {0, width} and v in {descent,
  // ascent}; the extremes in each axis combine the extremes of both terms.
  geometry::Rect box_at(double e, double f, double u) const {
    const geometry::Point o = ctx_.ctm.apply(e + rise_x_, f + rise_y_);
    const double ux = u * x_axis_.x;
    const double uy = u * x_axis_.y;
    return geometry::Rect{o.x + y_min_.x + (ux < 0 ? ux : 0), o.y + y_min_.y + (uy < 0 ? uy : 0),
                          o.x + y_max_.x + (ux > 0 ? ux : 0), o.y + y_max_.y + (uy > 0 ? uy : 0)};
  }

  // The part of a glyph's box that is seen: nothing when the clip hides it
  // or when it is near-white text off any contrasting fill.
  std::optional<geometry::Rect> visible_box(geometry::Rect box) const {
    if (ctx_.clip) {
      const std::optional<geometry::Rect> cut =
          clip_glyph_box(box, *ctx_.clip, ctx_.tagged_invisible);
      if (!cut) return std::nullopt;
      box = *cut;
    }
    if (near_white_ && !text_is_visible_at_bbox(judged_, box, ctx_.fills, ctx_.fill_index)) {
      return std::nullopt;
    }
    return box;
  }

  // A glyph inside a replacement-text sequence: its visible box is kept for
  // the sequence's text.
  void collect(const geometry::Rect& box, geometry::Point direction) {
    if (std::optional<geometry::Rect> seen = visible_box(box)) {
      ctx_.actual_text->add(SpannedGlyph{*seen, direction, font_size_, style_});
    }
  }

  void emit(const geometry::Rect& glyph_box, char32_t ch) {
    const std::optional<geometry::Rect> seen = visible_box(glyph_box);
    if (!seen) return;
    const geometry::Rect& box = *seen;
    if (ctx_.chars_left == 0) return;
    --ctx_.chars_left;
    ctx_.accumulator.add_char(font_size_, text::PageChar{ctx_.page_index, box, ch, style_},
                              direction_);
  }

  const TextShowContext& ctx_;
  const fonts::ResolvedFont& font_;
  TextState& state_;
  const TextState& judged_;
  bool near_white_;
  double font_size_ = 0;
  double scaling_ = 1;
  geometry::Point x_axis_;  // one text-space unit along the glyph's x axis, page space
  geometry::Point y_axis_;  // the same along its y axis
  double rise_x_ = 0;       // rise along the text matrix's y axis
  double rise_y_ = 0;
  geometry::Point y_min_;  // page-space offsets of the glyph's bottom-most and
  geometry::Point y_max_;  // top-most extent (per axis) from its origin
  text::TextDirection direction_ = text::TextDirection::kLeftToRight;  // of the advance
  uint32_t style_ = text::kNoStyle;  // of every character of the string
};

// The font the state refers to, resolving it by name when the state holds
// no index yet; nullptr when there is none.
const fonts::ResolvedFont* current_font(const TextShowContext& ctx, TextState& state) {
  if (!state.font) {
    state.font = ctx.fonts.ensure_font(ctx.doc, ctx.streams, ctx.resources, ctx.font_names,
                                       *state.font_name);
  }
  if (!state.font || *state.font >= ctx.fonts.fonts.size()) return nullptr;
  return &ctx.fonts.fonts[*state.font];
}

bool is_filled(const TextState& state) {
  return (state.render_mode & 1) == 0 && !(state.fill_alpha && *state.fill_alpha <= 0);
}

bool is_stroked(const TextState& state) {
  const int64_t mode = state.render_mode & 7;
  return (mode == 1 || mode == 2 || mode == 5 || mode == 6) &&
         !(state.stroke_alpha && *state.stroke_alpha <= 0);
}

constexpr double kMinVisibleClippedFraction = 0.25;
constexpr double kMinClippableArea = 1e-9;

bool lies_wholly_outside(const geometry::Rect& box, const geometry::Rect& clip) {
  return box.max_x < clip.min_x || box.min_x > clip.max_x || box.max_y < clip.min_y ||
         box.min_y > clip.max_y;
}

double floored_area(double min_x, double min_y, double max_x, double max_y) {
  return std::max(0.0, max_x - min_x) * std::max(0.0, max_y - min_y);
}

}  // namespace

uint32_t intern_style(text::StyleTable& styles, const fonts::FontStyle& font, double size,
                      const std::optional<Rgb>& color) {
  std::optional<text::StyleColor> fill;
  if (color) fill = text::StyleColor{color->r, color->g, color->b};
  return styles.intern(text::StyleView{font.name, size, fill, font.bold, font.italic});
}

std::optional<geometry::Rect> clip_glyph_box(const geometry::Rect& box, const geometry::Rect& clip,
                                             bool keep_any_part) {
  if (lies_wholly_outside(box, clip)) return std::nullopt;
  const geometry::Rect cut{
      base::max_num(box.min_x, clip.min_x), base::max_num(box.min_y, clip.min_y),
      base::min_num(box.max_x, clip.max_x), base::min_num(box.max_y, clip.max_y)};
  if (!keep_any_part && cut != box) {
    const double full = floored_area(box.min_x, box.min_y, box.max_x, box.max_y);
    if (full > kMinClippableArea &&
        floored_area(cut.min_x, cut.min_y, cut.max_x, cut.max_y) / full <
            kMinVisibleClippedFraction) {
      return std::nullopt;
    }
  }
  return cut;
}

void emit_text_operation(const TextShowContext& ctx, TextState& state, std::string_view bytes) {
  if (!state.font_name || bytes.empty()) return;
  const fonts::ResolvedFont* font = current_font(ctx, state);
  if (font == nullptr) return;
  // A kept OCR text layer is judged as filled text.
  std::optional<TextState> as_filled;
  if (ctx.keep_ocr_layer && state.render_mode == 3) {
    as_filled = state;
    as_filled->render_mode = 0;
  }
  const TextState& judged = as_filled ? *as_filled : state;
  if (!ctx.tagged_invisible) {
    if ((judged.render_mode & 3) == 3) return;
    if (!is_filled(judged) && !is_stroked(judged)) return;
  }
  const bool near_white = !ctx.tagged_invisible && is_filled(judged) && judged.fill_color &&
                          !ctx.painted_everywhere &&
                          is_near_white(relative_luminance(*judged.fill_color));
  GlyphPlacer placer(ctx, *font, state, judged, near_white);
  std::u32string& code_chars = ctx.code_text_buffer;
  while (!bytes.empty()) {
    const fonts::CharCode code = fonts::read_char_code(*font, bytes);
    if (fonts::needs_program(*font, code))
      ctx.fonts.read_program(ctx.doc, ctx.streams, *state.font);
    fonts::code_text(*font, code, code_chars);
    // A code's text may come from a damaged ToUnicode map; a value that is
    // not a Unicode scalar value is shown as U+FFFD.
    for (char32_t& c : code_chars) c = base::scalar_or_replacement(c);
    placer.show(fonts::width_code(*font, code), code_chars);
    bytes.remove_prefix(std::max<size_t>(code.length, 1));
  }
}

}  // namespace tressa::content
