#include "text/repeated_chars.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tressa::text {
namespace {

// Candidates looked at per cell at most: a page that piles hundreds of the
// same word into one spot costs no more than this per word.
constexpr int kMaxCandidatesPerCell = 64;
// Coordinates beyond this (far off any page) are not indexed.
constexpr double kMaxCoordinate = 1e9;

bool within_factor(double a, double b, double factor) { return a <= factor * b && b <= factor * a; }

// The advance of one of the `length` characters boxed by `box` and set in
// `direction`: the box's side along the direction shared among them, but no
// more than the other side.
double char_advance(const geometry::Rect& box, size_t length, TextDirection direction) {
  const double w = box.max_x - box.min_x, h = box.max_y - box.min_y;
  const bool across =
      direction == TextDirection::kLeftToRight || direction == TextDirection::kRightToLeft;
  const double along = across ? w : h;
  return std::fmin(along / static_cast<double>(std::max<size_t>(length, 1)), across ? h : w);
}

// Whether the boxes of `length` characters set in `direction` agree in size
// within `factor`, their centres lie no further apart in either axis than
// half a character's advance, and their intersection covers at least `share`
// of the smaller box. A repeat is drawn a fraction of a character off; a
// copy half a character or more away shows beside the first, and the next
// line, even when set closer than its glyph boxes are tall, is more than a
// character away.
bool overlaps_most(const geometry::Rect& a, const geometry::Rect& b, size_t length,
                   TextDirection direction, double factor, double share) {
  const double wa = a.max_x - a.min_x, ha = a.max_y - a.min_y;
  const double wb = b.max_x - b.min_x, hb = b.max_y - b.min_y;
  if (!(wa > 0 && ha > 0 && wb > 0 && hb > 0)) return false;
  if (!within_factor(wa, wb, factor) || !within_factor(ha, hb, factor)) return false;
  const double advance =
      std::fmin(char_advance(a, length, direction), char_advance(b, length, direction));
  if (std::fabs((a.min_x + a.max_x) - (b.min_x + b.max_x)) > advance) return false;
  if (std::fabs((a.min_y + a.max_y) - (b.min_y + b.max_y)) > advance) return false;
  const double iw = std::fmin(a.max_x, b.max_x) - std::fmax(a.min_x, b.min_x);
  const double ih = std::fmin(a.max_y, b.max_y) - std::fmax(a.min_y, b.min_y);
  if (!(iw > 0 && ih > 0)) return false;
  return iw * ih >= share * std::fmin(wa * ha, wb * hb);
}

// The size class of a box: the binary exponent of its larger side.
int size_class(const geometry::Rect& box) {
  const double side = std::fmax(box.max_x - box.min_x, box.max_y - box.min_y);
  int exponent = 0;
  std::frexp(side, &exponent);
  return exponent;
}

// The cell side of a size class: four times the largest side the class
// holds. A repeat's boxes intersect and their sides agree within a factor
// of two, so its centre is less than one and a half of the larger side
// away in each axis: no further than half a cell.
double cell_side(int size_class) { return std::ldexp(4.0, size_class); }

uint64_t mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ULL;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ULL;
  return h ^ (h >> 29);
}

uint64_t cell_key(uint64_t text_hash, int size_class, int64_t cx, int64_t cy) {
  uint64_t h = mix(0, text_hash);
  h = mix(h, static_cast<uint64_t>(static_cast<int64_t>(size_class)));
  h = mix(h, static_cast<uint64_t>(cx));
  return mix(h, static_cast<uint64_t>(cy));
}

bool indexable(const geometry::Rect& box) {
  const double w = box.max_x - box.min_x;
  const double h = box.max_y - box.min_y;
  if (!(w > 0 && h > 0)) return false;  // also false for NaN
  return std::fabs(box.min_x) < kMaxCoordinate && std::fabs(box.max_x) < kMaxCoordinate &&
         std::fabs(box.min_y) < kMaxCoordinate && std::fabs(box.max_y) < kMaxCoordinate;
}

}  // namespace

bool is_repeated_char_box(const geometry::Rect& a, const geometry::Rect& b) {
  // A glyph's advance is taken as its shorter side, whatever its direction.
  const double wa = a.max_x - a.min_x, ha = a.max_y - a.min_y;
  const TextDirection shorter =
      wa <= ha ? TextDirection::kLeftToRight : TextDirection::kTopToBottom;
  return overlaps_most(a, b, 1, shorter, 2.0, kRepeatedCharOverlap);
}

bool is_repeated_word_box(const geometry::Rect& a, const geometry::Rect& b, size_t length,
                          TextDirection direction) {
  return overlaps_most(a, b, length, direction, kRepeatedWordSizeFactor,
                       length > 1 ? kRepeatedWordOverlap : kRepeatedCharOverlap);
}

bool RepeatedWords::repeats(uint64_t page, std::string_view text, const geometry::Rect& box,
                            TextDirection direction) {
  if (page != page_) {
    page_ = page;
    seen_.clear();
    cells_.clear();
    texts_.clear();
  }
  if (!indexable(box) || seen_.size() >= kNone) return false;
  const uint64_t text_hash = std::hash<std::string_view>()(text);
  // Code points: the bytes that do not continue a UTF-8 sequence.
  size_t length = 0;
  for (char byte : text) length += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  const double cx = (box.min_x + box.max_x) / 2;
  const double cy = (box.min_y + box.max_y) / 2;
  const int own_class = size_class(box);
  const bool text_seen = !texts_.insert(text_hash).second;
  // A repeat's sides are within a factor of 1.5 of this box's, so its size
  // class is this one or a neighbour; its centre is within half a cell of
  // this one's, so in one of two cells along each axis.
  for (int c = own_class - 1; text_seen && c <= own_class + 1; ++c) {
    const double side = cell_side(c);
    const int64_t x0 = static_cast<int64_t>(std::floor(cx / side - 0.5));
    const int64_t y0 = static_cast<int64_t>(std::floor(cy / side - 0.5));
    for (int64_t gx = x0; gx <= x0 + 1; ++gx) {
      for (int64_t gy = y0; gy <= y0 + 1; ++gy) {
        auto it = cells_.find(cell_key(text_hash, c, gx, gy));
        if (it == cells_.end()) continue;
        int looked = 0;
        for (uint32_t i = it->second; i != kNone && looked < kMaxCandidatesPerCell;
             i = seen_[i].next, ++looked) {
          if (seen_[i].text == text && is_repeated_word_box(seen_[i].box, box, length, direction))
            return true;
        }
      }
    }
  }
  const double side = cell_side(own_class);
  const uint64_t key = cell_key(text_hash, own_class, static_cast<int64_t>(std::floor(cx / side)),
                                static_cast<int64_t>(std::floor(cy / side)));
  auto [it, inserted] = cells_.try_emplace(key, kNone);
  seen_.push_back(Seen{box, std::string(text), it->second});
  it->second = static_cast<uint32_t>(seen_.size() - 1);
  return false;
}

}  // namespace tressa::text
