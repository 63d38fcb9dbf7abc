/*
 * Normalises character styles and interns each distinct one into a StyleTable, so callers can
 * refer to a style by a small index. intern rounds the size, clamps the colour channels and fits
 * the font name, then lookup probes an open-addressed array of slots using a mixed 64-bit hash.
 * styles_ and hashes_ grow together, one entry per index, and slots_ holds those indices. grow
 * therefore rebuilds the slots from the stored hashes and never rehashes a style.
 * merge_style_table interns every style of one table into another and returns the resulting index
 * mapping.
 */
#include "text/char_style.h"

#include <bit>
#include <cmath>
#include <functional>

#include "base/utf8.h"

namespace tressa::text {
namespace {

uint64_t mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ULL;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ULL;
  return h ^ (h >> 29);
}

// Maps -0.0 to 0.0, which compare equal under == but differ in bits, so equal sizes or channels
// also hash equally.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v == 0 ? 0.0 : v); }

uint64_t hash_of(const StyleView& s) {
  uint64_t h = mix(std::hash<std::string_view>()(s.font_name), bits(s.font_size));
  if (s.color) {
    h = mix(h, bits(s.color->r));
    h = mix(h, bits(s.color->g));
    h = mix(h, bits(s.color->b));
  }
  // Packs the three flags into one word: a coloured, bold, upright style gives 4|2 = 6.
  return mix(h, (s.color ? 4u : 0u) | (s.bold ? 2u : 0u) | (s.italic ? 1u : 0u));
}

bool same(const CharStyle& a, const StyleView& b) {
  return a.font_size == b.font_size && a.bold == b.bold && a.italic == b.italic &&
         a.color == b.color && a.font_name == b.font_name;
}

StyleView view_of(const CharStyle& s) {
  return StyleView{s.font_name, s.font_size, s.color, s.bold, s.italic};
}

// `name` as valid UTF-8 of at most kMaxStyleFontNameBytes; empty `storage`
// when the name already is.
std::string_view fit_name(std::string_view name, std::string& storage) {
  // Fast path: the name is returned as it stands and `storage` is left untouched.
  if (name.size() <= kMaxStyleFontNameBytes && base::is_valid_utf8(name)) return name;
  // Only the first 4 × kMaxStyleFontNameBytes bytes are converted, which bounds the work on a very
  // long name.
  storage = base::utf8_lossy(name.substr(0, std::min(name.size(), 4 * kMaxStyleFontNameBytes)));
  // Backs up from byte 256 past continuation bytes (10xxxxxx), so the cut lands on a character
  // start: a 3-byte character at bytes 255..257 makes the cut 255.
  if (storage.size() > kMaxStyleFontNameBytes) {
    size_t cut = kMaxStyleFontNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(storage[cut]) & 0xC0) == 0x80) --cut;
    storage.resize(cut);
  }
  return storage;
}

// NaN and infinities become 0, and finite values are clamped to [0, 1]: 1.3 gives 1 and -0.2 gives
// 0.
double channel(double c) { return std::isfinite(c) ? std::fmin(1.0, std::fmax(0.0, c)) : 0.0; }

}  // namespace

double style_font_size(double effective_size) {
  if (!std::isfinite(effective_size)) return 0;
  // The magnitude is rounded to hundredths: -9.876 becomes 987.6, rounds to 988, and gives 9.88.
  const double rounded = std::round(std::fabs(effective_size) * 100) / 100;
  // A huge finite size such as 1e308 overflows to infinity when multiplied by 100 and is recorded
  // as 0.
  return std::isfinite(rounded) ? rounded : 0;
}

uint32_t StyleTable::intern(const StyleView& style) {
  // The size and colour are normalised before the fast path, so it compares against stored,
  // normalised values.
  StyleView fitted = style;
  fitted.font_size = style_font_size(style.font_size);
  if (fitted.color) {
    fitted.color =
        StyleColor{channel(fitted.color->r), channel(fitted.color->g), channel(fitted.color->b)};
  }
  // Text mostly comes in runs of one style; a stored name is already fitted,
  // so one equal to it needs no fitting.
  if (last_ < styles_.size() && same(styles_[last_], fitted)) return last_;
  // Must outlive lookup, because fitted.font_name may view it until lookup copies it into the
  // table.
  std::string storage;
  fitted.font_name = fit_name(style.font_name, storage);
  const uint32_t found = lookup(fitted, hash_of(fitted));
  // A full table returns kNoStyle and leaves last_ as it was.
  if (found != kNoStyle) last_ = found;
  return found;
}

uint32_t StyleTable::intern(const CharStyle& style) { return intern(view_of(style)); }

uint32_t StyleTable::lookup(const StyleView& style, uint64_t hash) {
  // The slots are allocated lazily, 16 of them on the first lookup.
  if (slots_.empty()) grow();
  // The slot count starts at 16 and only doubles, so it stays a power of two and the mask replaces
  // a modulo.
  const size_t mask = slots_.size() - 1;
  // Linear probing; the loop ends because grow keeps the slots at most half full, so an empty slot
  // is always reached.
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    const uint32_t at = slots_[s];
    if (at == kNoStyle) {
      // Reaching an empty slot means the style is absent; a full table then refuses it, while
      // existing styles are still found.
      if (styles_.size() >= capacity_) return kNoStyle;
      const auto index = static_cast<uint32_t>(styles_.size());
      styles_.push_back(CharStyle{std::string(style.font_name), style.font_size, style.color,
                                  style.bold, style.italic});
      hashes_.push_back(hash);
      slots_[s] = index;
      // Growing only rebuilds slots_, so the index returned stays valid.
      if (2 * styles_.size() > slots_.size()) grow();
      return index;
    }
    // The stored hash is compared first, which skips the field comparison for most slots passed
    // while probing.
    if (hashes_[at] == hash && same(styles_[at], style)) return at;
  }
}

void StyleTable::grow() {
  const size_t capacity = slots_.empty() ? 16 : 2 * slots_.size();
  slots_.assign(capacity, kNoStyle);
  const size_t mask = capacity - 1;
  for (uint32_t i = 0; i < styles_.size(); ++i) {
    size_t s = hashes_[i] & mask;
    while (slots_[s] != kNoStyle) s = (s + 1) & mask;
    slots_[s] = i;
  }
}

// mapping[i] is into's index for from's style i, or kNoStyle when into is full.
std::vector<uint32_t> merge_style_table(StyleTable& into, const StyleTable& from) {
  std::vector<uint32_t> mapping;
  mapping.reserve(from.size());
  for (const CharStyle& s : from.styles()) mapping.push_back(into.intern(s));
  return mapping;
}

}  // namespace tressa::text
