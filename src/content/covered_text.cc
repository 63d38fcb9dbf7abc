#include "content/covered_text.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/unicode_text.h"
#include "content/text_state.h"
#include "content/visibility.h"

namespace tressa::content {
namespace {

constexpr double kMinHiddenShareAcross = 0.5;
// How much of the box's extent along the advance may stay uncovered: an
// area still spans it when it misses at most this many points of it, or at
// most this share of it.
constexpr double kAlongTolerance = 0.1;
constexpr double kAlongShare = 0.99;

// Interiors overlap; touching edges do not.
bool interiors_overlap(const geometry::Rect& a, const geometry::Rect& b) {
  return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

// How much of [lo, hi] the interval [area_lo, area_hi] covers.
double covered_length(double lo, double hi, double area_lo, double area_hi) {
  return std::fmax(0.0, std::fmin(hi, area_hi) - std::fmax(lo, area_lo));
}

}  // namespace

bool area_hides_glyph(const geometry::Rect& area, const geometry::Rect& glyph,
                      text::TextDirection direction) {
  const double cx = 0.5 * (glyph.min_x + glyph.max_x);
  const double cy = 0.5 * (glyph.min_y + glyph.max_y);
  if (!(cx >= area.min_x && cx <= area.max_x && cy >= area.min_y && cy <= area.max_y)) {
    return false;
  }
  const double width = std::fmax(0.0, glyph.max_x - glyph.min_x);
  const double height = std::fmax(0.0, glyph.max_y - glyph.min_y);
  const double covered_x = covered_length(glyph.min_x, glyph.max_x, area.min_x, area.max_x);
  const double covered_y = covered_length(glyph.min_y, glyph.max_y, area.min_y, area.max_y);
  const bool along_x = direction == text::TextDirection::kLeftToRight ||
                       direction == text::TextDirection::kRightToLeft;
  const double along = along_x ? width : height;
  const double covered_along = along_x ? covered_x : covered_y;
  const double across = along_x ? height : width;
  const double covered_across = along_x ? covered_y : covered_x;
  const bool spans_advance =
      covered_along >= along - kAlongTolerance || covered_along >= kAlongShare * along;
  return spans_advance && covered_across >= kMinHiddenShareAcross * across;
}

void CoveredTextFilter::add_char(double font_size, const text::PageChar& ch,
                                 text::TextDirection direction) {
  held_.push_back(HeldChar{ch, font_size, direction, false});
  if (base::is_white_space(ch.ch)) return;
  if (!held_bounds_) {
    held_bounds_ = ch.box;
    return;
  }
  geometry::Rect& b = *held_bounds_;
  b.min_x = std::fmin(b.min_x, ch.box.min_x);
  b.min_y = std::fmin(b.min_y, ch.box.min_y);
  b.max_x = std::fmax(b.max_x, ch.box.max_x);
  b.max_y = std::fmax(b.max_y, ch.box.max_y);
}

void CoveredTextFilter::flush_current_text_block() {
  held_.push_back(HeldChar{text::PageChar{}, 0, text::TextDirection::kLeftToRight, true});
}

void CoveredTextFilter::add_opaque_area(const geometry::Rect& area) {
  if (areas_.size() >= kMaxOpaqueAreas || !held_bounds_) return;
  if (!interiors_overlap(area, *held_bounds_)) return;
  areas_.push_back(OpaqueArea{area, held_.size()});
}

void CoveredTextFilter::finish_page() {
  std::optional<PaintedFillIndex> index;
  if (!areas_.empty()) {
    std::vector<PaintedFill> fills;
    fills.reserve(areas_.size());
    for (const OpaqueArea& a : areas_) fills.push_back(PaintedFill{std::nullopt, a.rect});
    index = build_painted_fill_index(fills);
  }
  // Whether an area painted after held position `position` hides `box`,
  // whose text advances in `direction`;
  // positions run in painting order, so each list is read from its end and
  // left at the first area painted before the character.
  const auto hidden = [&](size_t position, const geometry::Rect& box,
                          text::TextDirection direction) {
    if (!index) return false;
    size_t tests = 0;
    const auto any_hides = [&](std::span<const uint32_t> positions) {
      for (size_t i = positions.size(); i-- > 0 && tests < kMaxCoverTestsPerChar;) {
        const OpaqueArea& area = areas_[positions[i]];
        if (area.held_before <= position) break;
        ++tests;
        if (area_hides_glyph(area.rect, box, direction)) return true;
      }
      return false;
    };
    const geometry::Point centre{0.5 * (box.min_x + box.max_x), 0.5 * (box.min_y + box.max_y)};
    return any_hides(index->wide) || any_hides(painted_fills_in_cell(*index, centre));
  };
  for (size_t i = 0; i < held_.size(); ++i) {
    const HeldChar& held = held_[i];
    if (held.flush) {
      out_.flush_current_text_block();
    } else if (base::is_white_space(held.ch.ch) || !hidden(i, held.ch.box, held.direction)) {
      out_.add_char(held.font_size, held.ch, held.direction);
    }
  }
  held_.clear();
  held_bounds_.reset();
  areas_.clear();
}

}  // namespace tressa::content
