#include "content/covered_text.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/unicode_text.h"
#include "content/text_state.h"
#include "content/visibility.h"

namespace tressa::content {
namespace {

constexpr double kMinHiddenShare = 0.5;

double area_of(const geometry::Rect& r) {
  return std::fmax(0.0, r.max_x - r.min_x) * std::fmax(0.0, r.max_y - r.min_y);
}

// Interiors overlap; touching edges do not.
bool interiors_overlap(const geometry::Rect& a, const geometry::Rect& b) {
  return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

}  // namespace

bool area_hides_glyph(const geometry::Rect& area, const geometry::Rect& glyph) {
  const double cx = 0.5 * (glyph.min_x + glyph.max_x);
  const double cy = 0.5 * (glyph.min_y + glyph.max_y);
  if (!(cx >= area.min_x && cx <= area.max_x && cy >= area.min_y && cy <= area.max_y)) {
    return false;
  }
  const double full = area_of(glyph);
  if (!(full > 0)) return true;  // a box without area: its centre decides
  const geometry::Rect cut{std::fmax(area.min_x, glyph.min_x), std::fmax(area.min_y, glyph.min_y),
                           std::fmin(area.max_x, glyph.max_x), std::fmin(area.max_y, glyph.max_y)};
  return area_of(cut) >= kMinHiddenShare * full;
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
  // Whether an area painted after held position `position` hides `box`;
  // positions run in painting order, so each list is read from its end and
  // left at the first area painted before the character.
  const auto hidden = [&](size_t position, const geometry::Rect& box) {
    if (!index) return false;
    size_t tests = 0;
    const auto any_hides = [&](std::span<const uint32_t> positions) {
      for (size_t i = positions.size(); i-- > 0 && tests < kMaxCoverTestsPerChar;) {
        const OpaqueArea& area = areas_[positions[i]];
        if (area.held_before <= position) break;
        ++tests;
        if (area_hides_glyph(area.rect, box)) return true;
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
    } else if (base::is_white_space(held.ch.ch) || !hidden(i, held.ch.box)) {
      out_.add_char(held.font_size, held.ch, held.direction);
    }
  }
  held_.clear();
  held_bounds_.reset();
  areas_.clear();
}

}  // namespace tressa::content
