#include "content/content_interpreter.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "content/color.h"
#include "content/operand_reader.h"
#include "content/visibility.h"
#include "document/page_tree.h"
#include "geometry/curve_bounds.h"

namespace tressa::content {
namespace {

using model::Object;
using tokenizer::Keyword;
using tokenizer::KeywordKind;
using tokenizer::Token;

// Marked-content entries: a sequence tagged Artifact, one tagged with any
// other name, one without a tag name.
enum class MarkedContent : uint8_t { Artifact = 0, Named = 1, Untagged = 2 };

constexpr size_t kInitialOperandRoom = 8;

geometry::Matrix translation(double tx, double ty) { return geometry::Matrix{1, 0, 0, 1, tx, ty}; }

geometry::Rect point_box(geometry::Point p) { return geometry::Rect{p.x, p.y, p.x, p.y}; }

// Grows `box` to include `other`.
void include_box(geometry::Rect& box, const geometry::Rect& other) {
  box.min_x = base::min_num(box.min_x, other.min_x);
  box.min_y = base::min_num(box.min_y, other.min_y);
  box.max_x = base::max_num(box.max_x, other.max_x);
  box.max_y = base::max_num(box.max_y, other.max_y);
}

bool has_area(const geometry::Rect& box) { return box.min_x < box.max_x && box.min_y < box.max_y; }

geometry::Rect intersect(const geometry::Rect& a, const geometry::Rect& b) {
  return geometry::Rect{base::max_num(a.min_x, b.min_x), base::max_num(a.min_y, b.min_y),
                        base::min_num(a.max_x, b.max_x), base::min_num(a.max_y, b.max_y)};
}

// One subpath of the current path, reduced to its box in page space. A
// subpath that is only a `m` covers no area; it counts for clipping only
// when the path has nothing else.
// It also tells whether the subpath is an axis-aligned rectangle in page
// space, the one shape whose box is its area: a `re` under a matrix that
// keeps the axes, or straight segments along the axes, at most four with the
// closing one.
struct Subpath {
  geometry::Rect box;
  bool has_segments = false;
  bool axis_rect = false;   // a `re` that stays a rectangle on the page
  bool lines_only = false;  // from `m`, straight segments only so far
  uint8_t edges = 0;        // segments of non-zero length, while lines_only
  geometry::Point start;
  geometry::Point end;
};

// Within this distance (page space) two coordinates count as equal.
constexpr double kAxisTolerance = 1e-3;

bool runs_along_an_axis(geometry::Point a, geometry::Point b) {
  return std::fabs(a.x - b.x) <= kAxisTolerance || std::fabs(a.y - b.y) <= kAxisTolerance;
}

bool is_zero_length(geometry::Point a, geometry::Point b) {
  return std::fabs(a.x - b.x) <= kAxisTolerance && std::fabs(a.y - b.y) <= kAxisTolerance;
}

bool is_axis_rect(const Subpath& s) {
  if (!s.has_segments) return false;
  if (s.axis_rect) return true;
  if (!s.lines_only || !runs_along_an_axis(s.end, s.start)) return false;
  const size_t edges = s.edges + (is_zero_length(s.end, s.start) ? 0 : 1);
  return edges >= 3 && edges <= 4;
}

// Whether the matrix maps the axes onto the axes (a scale, a flip, a
// quarter turn), so that rectangles stay rectangles.
bool keeps_axes(const geometry::Matrix& m) {
  const double straight = std::fabs(m.a) + std::fabs(m.d);
  const double turned = std::fabs(m.b) + std::fabs(m.c);
  return turned <= 1e-9 * straight || straight <= 1e-9 * turned;
}

// Subpaths of one fill compared pairwise for overlaps: a path of more of
// them hides nothing.
constexpr size_t kMaxHidingSubpaths = 16;

// Subpaths kept apart per path; further ones are merged into the last, so
// that a path of millions of `re` neither costs memory nor fills the
// painted-fill list on its own.
constexpr size_t kMaxSubpaths = 256;
// One path records at most 1/4 of the room left in the painted-fill list.
constexpr size_t kFillShareOfPath = 4;

// The state `q` saves and `Q` restores.
struct SavedState {
  geometry::Matrix ctm;
  TextState text;
  std::optional<geometry::Rect> clip;
};

// One invocation: a content stream run against one resources object.
class Interpreter {
 public:
  Interpreter(const PageContentContext& page, const Object* resources, std::string_view content,
              geometry::Matrix& ctm, TextState text, std::optional<geometry::Rect>& clip,
              std::vector<PaintedFill>& fills, ActualTextSpan* enclosing_span)
      : page_(page),
        doc_(page.doc),
        resources_(resources),
        tokens_(content),
        ctm_(ctm),
        text_(std::move(text)),
        clip_(clip),
        fills_(fills),
        font_names_(page.fonts.names_for(resources)),
        enclosing_span_(enclosing_span) {
    operands_.reserve(kInitialOperandRoom);
    resources_dict_ = resources ? resources->as_dict() : nullptr;
    xobjects_ = doc_.get_dict(resources_dict_, "XObject");
    ext_g_states_ = doc_.get_dict(resources_dict_, "ExtGState");
  }

  void run();

 private:
  void push_operand(Object&& object) {
    ++operand_count_;
    if (operands_.size() < kMaxOperands) operands_.push_back(std::move(object));
  }
  void clear_operands() {
    for (Object& operand : operands_) {
      if (model::Array* array = operand.get_if<model::Array>()) tokens_.recycle(std::move(*array));
    }
    operands_.clear();
    operand_count_ = 0;
  }
  // The operand count is exact, stored or not.
  bool has_exactly(size_t n) const { return operand_count_ == n; }
  bool has_at_least(size_t n) const { return operand_count_ >= n; }
  double num(size_t i) const { return operand_number(operands_[i]); }

  void dispatch(KeywordKind kind);
  void inline_image();

  // Graphics state.
  void save_state();
  void restore_state();
  void concat_matrix();
  void set_ext_g_state();

  // Paths, fills, clipping.
  void move_to();
  void line_to();
  void curve_to(KeywordKind kind);
  void close_path();
  void rectangle();
  void clear_path() {
    subpaths_.clear();
    current_point_.reset();
  }
  void start_subpath(geometry::Point p, const geometry::Rect& box, bool has_segments,
                     bool axis_rect = false);
  void extend_subpath(const geometry::Rect& box);
  void fill_path();
  void clip_to_path();
  std::optional<geometry::Rect> path_box() const;
  void record_fill(const geometry::Rect& area, std::optional<double> luminance);
  void record_image(bool is_mask, bool opaque);
  // Whether what is filled now hides what lies under it: alpha 1, Normal
  // blending, no soft mask, a rectangular clip.
  bool paints_opaque() const;
  void hide_under(const geometry::Rect& area);
  void hide_under_path();

  // Colour.
  void set_fill_color_space();
  ColorSpaceKind named_color_space_kind(std::string_view name) const;
  void set_fill_color(ColorSpaceKind kind, size_t count);

  // Text.
  void set_font();
  void move_text(double tx, double ty);
  void next_line() { move_text(0, -text_.leading); }
  void show_array();
  void show(const std::string& bytes);

  // Marked content.
  void begin_marked_content();
  void end_marked_content();
  // The replacement-text sequence glyphs go to: this stream's own, else the
  // one the stream that drew this Form had open.
  ActualTextSpan* active_span() { return own_span_ ? &*own_span_ : enclosing_span_; }
  void finish_own_span();

  // XObjects.
  void draw_xobject();
  // `entry` as the XObject dictionary holds it, the Form's object it leads
  // to and its stream.
  void run_form(const Object& entry, const Object& form_object, const model::Stream& form);

  const PageContentContext& page_;
  const parser::PdfDoc& doc_;
  const Object* resources_;
  const model::Dictionary* resources_dict_ = nullptr;
  const model::Dictionary* xobjects_ = nullptr;
  const model::Dictionary* ext_g_states_ = nullptr;

  OperandReader tokens_;
  std::vector<Object> operands_;
  size_t operand_count_ = 0;

  geometry::Matrix& ctm_;
  TextState text_;
  std::optional<geometry::Rect>& clip_;
  std::vector<PaintedFill>& fills_;
  fonts::FontNameIndex& font_names_;  // of resources_

  std::vector<SavedState> saved_;
  size_t unsaved_depth_ = 0;  // `q` past the depth limit, not yet closed

  std::vector<Subpath> subpaths_;                 // of the current path, in order
  std::optional<geometry::Point> current_point_;  // page space
  geometry::Point subpath_start_;                 // where `h` returns to

  std::vector<MarkedContent> marked_;
  // Depth of marked_ at which the own replacement sequence was opened.
  std::optional<size_t> own_span_depth_;
  std::optional<ActualTextSpan> own_span_;
  ActualTextSpan* enclosing_span_ = nullptr;
  size_t unstored_marked_ = 0;  // sequences past the depth limit
  size_t artifact_count_ = 0;
  size_t named_count_ = 0;

  PaintedFillIndexSlot fill_index_;
  bool painted_everywhere_ = false;  // a shading painted over no clip
  std::u32string code_text_;
};

void Interpreter::run() {
  while (std::optional<Token> token = tokens_.lexer.next_token()) {
    if (const Keyword* keyword = token->get_if<Keyword>()) {
      if (keyword->kind == KeywordKind::BI) {
        inline_image();
      } else {
        dispatch(keyword->kind);
      }
      clear_operands();
      continue;
    }
    if (std::optional<Object> operand = tokens_.parse_object_from_token(std::move(*token))) {
      push_operand(std::move(*operand));
    }
  }
  // A sequence the stream never closed still stands for its text.
  finish_own_span();
}

void Interpreter::dispatch(KeywordKind kind) {
  switch (kind) {
    case KeywordKind::q:
      save_state();
      break;
    case KeywordKind::Q:
      restore_state();
      break;
    case KeywordKind::cm:
      concat_matrix();
      break;
    case KeywordKind::gs:
      set_ext_g_state();
      break;
    case KeywordKind::m:
      move_to();
      break;
    case KeywordKind::l:
      line_to();
      break;
    case KeywordKind::c:
    case KeywordKind::v:
    case KeywordKind::y:
      curve_to(kind);
      break;
    case KeywordKind::h:
      close_path();
      break;
    case KeywordKind::re:
      rectangle();
      break;
    case KeywordKind::S:
    case KeywordKind::s:
    case KeywordKind::n:
      clear_path();
      break;
    case KeywordKind::f:
    case KeywordKind::F:
    case KeywordKind::f_star:
    case KeywordKind::B:
    case KeywordKind::B_star:
    case KeywordKind::b:
    case KeywordKind::b_star:
      fill_path();
      break;
    case KeywordKind::W:
    case KeywordKind::W_star:
      clip_to_path();
      break;
    case KeywordKind::cs:
      set_fill_color_space();
      break;
    case KeywordKind::g:
      set_fill_color(ColorSpaceKind::Gray, 1);
      text_.fill_color_space = ColorSpaceKind::Gray;
      break;
    case KeywordKind::rg:
      set_fill_color(ColorSpaceKind::Rgb, 3);
      text_.fill_color_space = ColorSpaceKind::Rgb;
      break;
    case KeywordKind::k:
      set_fill_color(ColorSpaceKind::Cmyk, 4);
      text_.fill_color_space = ColorSpaceKind::Cmyk;
      break;
    case KeywordKind::sc:
    case KeywordKind::scn: {
      const ColorSpaceKind space = text_.fill_color_space;
      if (const size_t needed = component_count(space)) {
        set_fill_color(space, needed);
      } else {
        text_.style_color.reset();  // a pattern or a colour that is not converted
      }
      break;
    }
    case KeywordKind::BT:
      text_.text_matrix = geometry::Matrix::identity();
      text_.text_line_matrix = geometry::Matrix::identity();
      break;
    case KeywordKind::Tc:
      if (has_at_least(1)) text_.char_spacing = num(0);
      break;
    case KeywordKind::Tw:
      if (has_at_least(1)) text_.word_spacing = num(0);
      break;
    case KeywordKind::Tz:
      if (has_at_least(1)) text_.horizontal_scaling = num(0);
      break;
    case KeywordKind::TL:
      if (has_at_least(1)) text_.leading = num(0);
      break;
    case KeywordKind::Ts:
      if (has_at_least(1)) text_.rise = num(0);
      break;
    case KeywordKind::Tr:
      if (has_at_least(1)) {
        const int64_t* mode = operands_[0].get_if<int64_t>();
        text_.render_mode = mode ? *mode : 0;
      }
      break;
    case KeywordKind::Tf:
      set_font();
      break;
    case KeywordKind::Td:
      if (has_exactly(2)) move_text(num(0), num(1));
      break;
    case KeywordKind::TD:
      if (has_exactly(2)) {
        text_.leading = -num(1);
        move_text(num(0), num(1));
      }
      break;
    case KeywordKind::Tm:
      if (has_exactly(6)) {
        const geometry::Matrix m{num(0), num(1), num(2), num(3), num(4), num(5)};
        text_.text_matrix = m;
        text_.text_line_matrix = m;
      }
      break;
    case KeywordKind::T_star:
      next_line();
      break;
    case KeywordKind::Tj:
      if (has_at_least(1)) {
        if (const std::string* bytes = operands_[0].as_string()) show(*bytes);
      }
      break;
    case KeywordKind::quote:
      next_line();
      if (has_at_least(1)) {
        if (const std::string* bytes = operands_[0].as_string()) show(*bytes);
      }
      break;
    case KeywordKind::double_quote:
      if (has_at_least(3)) {
        text_.word_spacing = num(0);
        text_.char_spacing = num(1);
        next_line();
        if (const std::string* bytes = operands_[2].as_string()) show(*bytes);
      }
      break;
    case KeywordKind::TJ:
      if (has_at_least(1) && operands_[0].as_array()) show_array();
      break;
    case KeywordKind::BMC:
    case KeywordKind::BDC:
      begin_marked_content();
      break;
    case KeywordKind::EMC:
      end_marked_content();
      break;
    case KeywordKind::Do:
      draw_xobject();
      break;
    case KeywordKind::sh:
      // A shading paints the whole clip in colours we do not follow; without
      // a clip its extent is unknown and nothing is recorded.
      if (text_.fill_alpha.value_or(1.0) > 0) {
        if (clip_) {
          record_fill(*clip_, std::nullopt);
        } else {
          painted_everywhere_ = true;
        }
      }
      break;
    default:
      // Recognised operators without an effect here (line style, stroking
      // colour, Type 3 metrics, compatibility) and words that are not
      // operators.
      break;
  }
}

void Interpreter::inline_image() {
  // A stencil mask (`/IM true`) paints in the fill colour.
  bool inline_mask = false;
  bool after_mask_key = false;
  while (std::optional<Token> token = tokens_.lexer.next_token()) {
    if (token->is_keyword(KeywordKind::ID)) {
      tokens_.lexer.skip_inline_image_data();
      break;
    }
    if (after_mask_key) {
      const bool* flag = token->get_if<bool>();
      if (flag && *flag) inline_mask = true;
    }
    const tokenizer::NameToken* key = token->get_if<tokenizer::NameToken>();
    after_mask_key = key && (key->text == "IM" || key->text == "ImageMask");
  }
  record_image(inline_mask, !inline_mask);
  if (page_.large_images) {
    text::record_large_image_draw(page_.large_images, page_.page_index, page_.page_rect, clip_,
                                  ctm_);
  }
}

void Interpreter::save_state() {
  if (saved_.size() >= kMaxGraphicsStateDepth) {
    ++unsaved_depth_;
    return;
  }
  saved_.push_back(SavedState{ctm_, text_, clip_});
}

void Interpreter::restore_state() {
  if (unsaved_depth_ > 0) {
    --unsaved_depth_;
    return;
  }
  if (saved_.empty()) return;
  SavedState& top = saved_.back();
  ctm_ = top.ctm;
  text_ = std::move(top.text);
  clip_ = top.clip;
  saved_.pop_back();
}

void Interpreter::concat_matrix() {
  if (!has_exactly(6)) return;
  ctm_ = ctm_.multiply(geometry::Matrix{num(0), num(1), num(2), num(3), num(4), num(5)});
}

void Interpreter::set_ext_g_state() {
  if (!has_at_least(1) || !ext_g_states_) return;
  const std::string* name = operands_[0].as_name();
  if (!name) return;
  const model::Dictionary* dict = doc_.get_dict(*ext_g_states_, *name);
  if (!dict) return;
  for (std::string_view key : {"Tr", "TR", "TR2"}) {
    if (const Object* mode = dict->find(key)) {
      if (const int64_t* value = mode->get_if<int64_t>()) text_.render_mode = *value;
      break;
    }
  }
  if (const Object* ca = dict->find("ca"); ca && is_number_operand(*ca)) {
    text_.fill_alpha = operand_number(*ca);
  }
  if (const Object* ca = dict->find("CA"); ca && is_number_operand(*ca)) {
    text_.stroke_alpha = operand_number(*ca);
  }
  // A list of blend modes names the preferred one first.
  if (const Object* bm = doc_.get(*dict, "BM")) {
    const Object* mode = bm;
    if (const model::Array* modes = bm->as_array()) {
      mode = modes->empty() ? nullptr : &doc_.resolve(modes->front());
    }
    const std::string* name = mode ? mode->as_name() : nullptr;
    text_.normal_blend = name && (*name == "Normal" || *name == "Compatible");
  }
  if (const Object* mask = doc_.get(*dict, "SMask")) text_.soft_masked = !mask->is_name("None");
}

void Interpreter::start_subpath(geometry::Point p, const geometry::Rect& box, bool has_segments,
                                bool axis_rect) {
  current_point_ = p;
  subpath_start_ = p;
  const Subpath fresh{box, has_segments, axis_rect, !has_segments, 0, p, p};
  // A subpath that is only its starting point is replaced by the next one.
  if (!subpaths_.empty() && !subpaths_.back().has_segments) {
    subpaths_.back() = fresh;
  } else if (subpaths_.size() < kMaxSubpaths) {
    subpaths_.push_back(fresh);
  } else {
    Subpath& merged = subpaths_.back();
    include_box(merged.box, box);
    merged.has_segments |= has_segments;
    merged.axis_rect = false;
    merged.lines_only = false;
  }
}

// A segment from the current point; without one (a path that does not
// begin with `m`) the segment starts a subpath of its own.
void Interpreter::extend_subpath(const geometry::Rect& box) {
  if (subpaths_.empty()) {
    subpaths_.push_back(Subpath{box, true, false, false, 0, {}, {}});
    return;
  }
  Subpath& last = subpaths_.back();
  include_box(last.box, box);
  last.has_segments = true;
}

void Interpreter::move_to() {
  if (!has_exactly(2)) return;
  const geometry::Point p = ctm_.apply(num(0), num(1));
  start_subpath(p, point_box(p), false);
}

void Interpreter::line_to() {
  if (!has_exactly(2)) return;
  const geometry::Point p = ctm_.apply(num(0), num(1));
  if (!current_point_) {
    start_subpath(p, point_box(p), false);
    return;
  }
  geometry::Rect box = point_box(*current_point_);
  include_box(box, point_box(p));
  const bool was_empty = subpaths_.empty();
  extend_subpath(box);
  Subpath& last = subpaths_.back();
  last.axis_rect = false;
  if (was_empty || !runs_along_an_axis(*current_point_, p)) last.lines_only = false;
  if (last.lines_only && !is_zero_length(*current_point_, p) && last.edges < UINT8_MAX) {
    ++last.edges;
  }
  last.end = p;
  current_point_ = p;
}

// `c` (two control points), `v` (the first is the current point) and `y`
// (the second is the end point). The segment adds the curve's box.
void Interpreter::curve_to(KeywordKind kind) {
  const size_t needed = kind == KeywordKind::c ? 6 : 4;
  if (!has_exactly(needed)) return;
  const geometry::Point end = ctm_.apply(num(needed - 2), num(needed - 1));
  if (!current_point_) {
    start_subpath(end, point_box(end), false);
    return;
  }
  const geometry::Point start = *current_point_;
  geometry::Point p1, p2;
  if (kind == KeywordKind::c) {
    p1 = ctm_.apply(num(0), num(1));
    p2 = ctm_.apply(num(2), num(3));
  } else if (kind == KeywordKind::v) {
    p1 = start;
    p2 = ctm_.apply(num(0), num(1));
  } else {
    p1 = ctm_.apply(num(0), num(1));
    p2 = end;
  }
  extend_subpath(geometry::cubic_bezier_bounds(start, p1, p2, end));
  subpaths_.back().axis_rect = false;
  subpaths_.back().lines_only = false;
  current_point_ = end;
}

void Interpreter::close_path() {
  if (current_point_) current_point_ = subpath_start_;
}

void Interpreter::rectangle() {
  if (!has_exactly(4)) return;
  const double x = num(0), y = num(1), w = num(2), h = num(3);
  const geometry::Rect box = geometry::transform_rect(
      ctm_, geometry::Rect{base::min_num(x, x + w), base::min_num(y, y + h),
                           base::max_num(x, x + w), base::max_num(y, y + h)});
  start_subpath(ctm_.apply(x, y), box, true, keeps_axes(ctm_));
}

// The box of the whole path: the union of its subpaths that have segments,
// or, when none has, of its lone points.
std::optional<geometry::Rect> Interpreter::path_box() const {
  std::optional<geometry::Rect> box;
  for (bool segments_only : {true, false}) {
    for (const Subpath& subpath : subpaths_) {
      if (segments_only && !subpath.has_segments) continue;
      if (box) {
        include_box(*box, subpath.box);
      } else {
        box = subpath.box;
      }
    }
    if (box) break;
  }
  return box;
}

// Appends one painted area, cut to the clip, when it keeps an area and the
// list has room.
void Interpreter::record_fill(const geometry::Rect& area, std::optional<double> luminance) {
  if (fills_.size() >= kMaxPaintedFills) return;
  const geometry::Rect box = clip_ ? intersect(area, *clip_) : area;
  if (!has_area(box)) return;
  fills_.push_back(PaintedFill{luminance, box});
}

// Every subpath is an area of its own: the cells of a table filled by one
// `re re ... f` each count, and the gaps between them do not. One path
// takes at most a quarter of the room left in the painted-fill list (its
// last recorded area then covers all its remaining subpaths), so that paths
// of many subpaths cannot crowd out the backgrounds painted after them.
void Interpreter::fill_path() {
  const double alpha = text_.fill_alpha.value_or(1.0);
  if (alpha > 0 && !subpaths_.empty()) {
    // The colour is unknown while the space is a pattern or another space
    // whose colours are not converted.
    std::optional<double> luminance;
    if (text_.fill_color && text_.style_color) {
      luminance = luminance_over_white(*text_.fill_color, alpha);
    }
    const size_t room = kMaxPaintedFills - std::min(fills_.size(), kMaxPaintedFills);
    const size_t share = std::max<size_t>(room / kFillShareOfPath, 1);
    const size_t apart = std::min(subpaths_.size(), share) - 1;
    for (size_t i = 0; i < apart; ++i) record_fill(subpaths_[i].box, luminance);
    geometry::Rect rest = subpaths_[apart].box;
    for (size_t i = apart + 1; i < subpaths_.size(); ++i) include_box(rest, subpaths_[i].box);
    record_fill(rest, luminance);
    hide_under_path();
  }
  clear_path();
}

bool Interpreter::paints_opaque() const {
  return text_.fill_alpha.value_or(1.0) >= 1 && text_.normal_blend && !text_.soft_masked &&
         text_.clip_is_rect;
}

void Interpreter::hide_under(const geometry::Rect& area) {
  geometry::Rect box = clip_ ? intersect(area, *clip_) : area;
  if (text_.form_bounds) box = intersect(box, *text_.form_bounds);
  if (has_area(box)) page_.accumulator.add_opaque_area(box);
}

// A filled path hides text with each of its subpaths that is a rectangle
// overlapping no other subpath (an overlap may be a hole, as in a frame
// filled even-odd), painted in a known colour (a pattern may leave gaps).
void Interpreter::hide_under_path() {
  if (!paints_opaque() || !text_.style_color || subpaths_.size() > kMaxHidingSubpaths) return;
  for (size_t i = 0; i < subpaths_.size(); ++i) {
    const Subpath& s = subpaths_[i];
    if (!is_axis_rect(s)) continue;
    bool apart = true;
    for (size_t j = 0; j < subpaths_.size() && apart; ++j) {
      apart = j == i || !subpaths_[j].has_segments || !has_area(intersect(s.box, subpaths_[j].box));
    }
    if (apart) hide_under(s.box);
  }
}

void Interpreter::clip_to_path() {
  const std::optional<geometry::Rect> path = path_box();
  if (!path) return;
  clip_ = clip_ ? intersect(*path, *clip_) : *path;
  const bool one_rect = subpaths_.size() == 1 && is_axis_rect(subpaths_.front());
  text_.clip_is_rect = text_.clip_is_rect && one_rect;
}

// An image covers the unit square under the CTM. Its colours are unknown,
// so text over it counts as visible; a stencil mask paints in the fill
// colour. An `opaque` image (no mask of any kind) placed upright hides the
// text under it, except in an OCR text layer, which some tools draw under
// the scanned page.
void Interpreter::record_image(bool is_mask, bool opaque) {
  const double alpha = text_.fill_alpha.value_or(1.0);
  if (!(alpha > 0)) return;
  const geometry::Rect box = geometry::transform_rect(ctm_, geometry::Rect{0, 0, 1, 1});
  std::optional<double> luminance;
  if (is_mask && text_.fill_color) luminance = luminance_over_white(*text_.fill_color, alpha);
  record_fill(box, luminance);
  if (opaque && !page_.keep_ocr_layer && paints_opaque() && keeps_axes(ctm_)) hide_under(box);
}

void Interpreter::set_fill_color_space() {
  if (!has_at_least(1)) return;
  const std::string* name = operands_[0].as_name();
  if (!name) return;
  if (std::optional<ColorSpaceKind> device = color_space_kind_from_name(*name)) {
    text_.fill_color_space = *device;
  } else {
    text_.fill_color_space = named_color_space_kind(*name);
  }
  // A new space starts at black in each device space (CMYK's initial
  // colour too); other spaces' colours are not known.
  if (component_count(text_.fill_color_space) > 0) {
    text_.style_color = Rgb{0, 0, 0};
  } else {
    text_.style_color.reset();
  }
}

ColorSpaceKind Interpreter::named_color_space_kind(std::string_view name) const {
  const Object* space = doc_.get(doc_.get_dict(resources_dict_, "ColorSpace"), name);
  if (!space) return ColorSpaceKind::Other;
  return color_space_kind_of(doc_, *space);
}

// Sets the fill colour from exactly `count` numeric operands; any other
// operand set leaves it as it was.
void Interpreter::set_fill_color(ColorSpaceKind kind, size_t count) {
  if (!has_exactly(count)) return;
  double v[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    if (!is_number_operand(operands_[i])) return;
    v[i] = clamp_color_channel(num(i));
  }
  if (std::optional<Rgb> color = rgb_from_components(kind, std::span<const double>(v, count))) {
    text_.fill_color = *color;
    text_.style_color = *color;
  }
}

void Interpreter::set_font() {
  if (!has_at_least(2)) return;
  TextState& state = text_;
  if (const std::string* name = operands_[0].as_name()) {
    state.font_name = *name;
    state.font.reset();
  }
  state.font_size = num(1);
  if (state.font_name) {
    state.font =
        page_.fonts.ensure_font(doc_, page_.streams, resources_, font_names_, *state.font_name);
  }
}

void Interpreter::move_text(double tx, double ty) {
  TextState& state = text_;
  state.text_line_matrix = state.text_line_matrix.multiply(translation(tx, ty));
  state.text_matrix = state.text_line_matrix;
}

void Interpreter::show_array() {
  const model::Array& items = *operands_[0].as_array();
  for (const Object& item : items) {
    if (is_number_operand(item)) {
      // A vertical font moves down the column instead, unscaled.
      TextState& state = text_;
      const double shift = -(operand_number(item) / 1000.0) * state.font_size;
      const bool vertical = state.font && *state.font < page_.fonts.fonts.size() &&
                            page_.fonts.fonts[*state.font].vertical;
      const geometry::Matrix move =
          vertical ? translation(0, shift)
                   : translation(shift * (state.horizontal_scaling / 100.0), 0);
      state.text_matrix = state.text_matrix.multiply(move);
    } else if (const std::string* bytes = item.as_string()) {
      show(*bytes);
    }
  }
}

void Interpreter::show(const std::string& bytes) {
  const bool tagged_invisible =
      (text_.render_mode & 3) == 3 && artifact_count_ == 0 && named_count_ > 0;
  const PaintedFillIndex* index = ensure_painted_fill_index(fills_, fill_index_);
  const TextShowContext ctx{page_.doc,
                            page_.page_index,
                            page_.fonts,
                            resources_,
                            font_names_,
                            page_.streams,
                            ctm_,
                            clip_,
                            fills_,
                            painted_everywhere_,
                            index,
                            tagged_invisible,
                            page_.accumulator,
                            code_text_,
                            page_.guards.chars_left,
                            page_.keep_ocr_layer,
                            active_span()};
  emit_text_operation(ctx, text_, bytes);
}

void Interpreter::begin_marked_content() {
  MarkedContent entry = MarkedContent::Untagged;
  if (operand_count_ > 0) {
    if (const std::string* tag = operands_[0].as_name()) {
      entry = *tag == "Artifact" ? MarkedContent::Artifact : MarkedContent::Named;
    }
  }
  if (marked_.size() >= kMaxMarkedContentDepth) {
    ++unstored_marked_;
    return;
  }
  marked_.push_back(entry);
  if (entry == MarkedContent::Artifact) ++artifact_count_;
  if (entry == MarkedContent::Named) ++named_count_;
  // BDC with a properties operand may open a replacement sequence; one
  // inside another is part of the outer one.
  if (operands_.size() >= 2 && !active_span()) {
    const model::Dictionary* properties = doc_.get_dict(resources_dict_, "Properties");
    const std::span<const Object> after_tag(operands_.data() + 1, operands_.size() - 1);
    if (std::optional<std::u32string> text = actual_text_of(doc_, after_tag, properties)) {
      own_span_ = ActualTextSpan{std::move(*text), {}};
      own_span_depth_ = marked_.size();
    }
  }
}

void Interpreter::end_marked_content() {
  if (unstored_marked_ > 0) {
    --unstored_marked_;
    return;
  }
  if (marked_.empty()) return;
  if (own_span_depth_ == marked_.size()) finish_own_span();
  if (marked_.back() == MarkedContent::Artifact) --artifact_count_;
  if (marked_.back() == MarkedContent::Named) --named_count_;
  marked_.pop_back();
}

void Interpreter::finish_own_span() {
  if (!own_span_) return;
  emit_actual_text(*own_span_, page_.page_index, page_.guards.chars_left, page_.accumulator);
  own_span_.reset();
  own_span_depth_.reset();
}

void Interpreter::draw_xobject() {
  if (!has_at_least(1) || !xobjects_) return;
  const std::string* name = operands_[0].as_name();
  if (!name) return;
  const Object* xobject = doc_.get(*xobjects_, *name);
  const model::Stream* stream = xobject ? xobject->as_stream() : nullptr;
  if (!stream || stream->dict.empty()) return;
  const Object* subtype = stream->dict.find("Subtype");
  const std::string* kind = subtype ? subtype->as_name() : nullptr;
  if (!kind) return;
  if (*kind == "Form") {
    // The entry as stored keys the decoded stream.
    run_form(*xobjects_->find(*name), *xobject, *stream);
  } else if (*kind == "Image") {
    const bool is_mask = doc_.get_bool(stream->dict, "ImageMask") == true;
    const std::optional<int64_t> smask_in_data = doc_.get_int(stream->dict, "SMaskInData");
    const bool opaque = !is_mask && !stream->dict.find("SMask") && !stream->dict.find("Mask") &&
                        smask_in_data.value_or(0) == 0;
    record_image(is_mask, opaque);
    text::record_large_image_draw(page_.large_images, page_.page_index, page_.page_rect, clip_,
                                  ctm_);
  }
}

void Interpreter::run_form(const Object& entry, const Object& form_object,
                           const model::Stream& form) {
  ContentGuards& guards = page_.guards;
  if (guards.active_forms.size() >= kMaxFormNesting ||
      std::find(guards.active_forms.begin(), guards.active_forms.end(), &form_object) !=
          guards.active_forms.end()) {
    return;
  }
  const geometry::Matrix matrix = matrix_from_object(doc_.get(form.dict, "Matrix"));
  const Object* form_resources = doc_.get(form.dict, "Resources");
  if (!form_resources) form_resources = resources_;

  // A Form longer than the bytes left cannot be paid for: nothing past them
  // is decoded.
  const document::DecodedBytes bytes =
      page_.streams.decode_stream(doc_, entry, nested_run_decode_limit(guards));
  if (!bytes) return;
  if (!guards.charge_nested_run(bytes->size())) return;

  geometry::Matrix form_ctm = ctm_.multiply(matrix);
  std::optional<geometry::Rect> form_clip = clip_;
  TextState form_text = text_;
  if (const std::optional<geometry::Rect> box = document::get_rect(doc_, form.dict, "BBox")) {
    const geometry::Rect bounds = geometry::transform_rect(form_ctm, *box);
    form_text.form_bounds = text_.form_bounds ? intersect(bounds, *text_.form_bounds) : bounds;
    form_text.clip_is_rect = text_.clip_is_rect && keeps_axes(form_ctm);
  }
  guards.active_forms.push_back(&form_object);
  run_content_stream(page_, form_resources, *bytes, form_ctm, std::move(form_text), form_clip,
                     fills_, active_span());
  guards.active_forms.pop_back();
}

}  // namespace

geometry::Matrix matrix_from_object(const Object* value) {
  const model::Array* items = value ? value->as_array() : nullptr;
  if (!items || items->size() != 6) return geometry::Matrix::identity();
  double v[6];
  for (size_t i = 0; i < 6; ++i) {
    const Object& item = (*items)[i];
    v[i] = is_number_operand(item) ? operand_number(item) : (i == 0 || i == 3 ? 1.0 : 0.0);
  }
  return geometry::Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

void run_content_stream(const PageContentContext& page, const Object* resources,
                        std::string_view content, geometry::Matrix& ctm, TextState text,
                        std::optional<geometry::Rect>& clip, std::vector<PaintedFill>& fills,
                        ActualTextSpan* enclosing_span) {
  Interpreter(page, resources, content, ctm, std::move(text), clip, fills, enclosing_span).run();
}

void run_page_stream(const PageContentContext& page, const Object* resources,
                     std::string_view content, geometry::Matrix& ctm,
                     std::optional<geometry::Rect>& clip,
                     const std::optional<geometry::Rect>& box) {
  std::vector<PaintedFill> fills;
  TextState initial;
  if (box) {
    initial.form_bounds = geometry::transform_rect(ctm, *box);
    initial.clip_is_rect = keeps_axes(ctm);
  }
  if (page.large_images) {
    run_content_stream(page, resources, content, ctm, std::move(initial), clip, fills);
    return;
  }
  PageContentContext without_page_rect = page;
  without_page_rect.page_rect.reset();
  run_content_stream(without_page_rect, resources, content, ctm, std::move(initial), clip, fills);
}

}  // namespace tressa::content
