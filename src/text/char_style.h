// Character styles: what a shown character looked like (its font's name,
// its size on the page, its fill colour, whether the font is bold or
// italic). A document keeps each distinct style once, in a StyleTable, and
// every character and block names its style by a 32-bit index into it.
#ifndef TRESSA_TEXT_CHAR_STYLE_H_
#define TRESSA_TEXT_CHAR_STYLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tressa::text {

// The style index of a character or block whose style is not known (built
// by hand, or past the table's capacity).
inline constexpr uint32_t kNoStyle = UINT32_MAX;

// Styles a table holds at most unless told fewer; later new styles read as
// kNoStyle. Every style is that of some shown character, so only a hostile
// document comes near.
inline constexpr size_t kMaxStyles = size_t{1} << 20;

// Longest font name kept, in bytes; a longer one is cut at a character
// boundary.
inline constexpr size_t kMaxStyleFontNameBytes = 256;

// A fill colour, each channel in 0..1.
struct StyleColor {
  double r = 0;
  double g = 0;
  double b = 0;
  friend bool operator==(const StyleColor&, const StyleColor&) = default;
};

struct CharStyle {
  std::string font_name;  // valid UTF-8, without a subset tag; "" when the font has none
  double font_size = 0;   // points on the page, rounded to 1/100
  std::optional<StyleColor> color =
      std::nullopt;  // absent when unknown (a pattern, an unknown space)
  bool bold = false;
  bool italic = false;
  friend bool operator==(const CharStyle&, const CharStyle&) = default;
};

// A style as text showing sees it, the name borrowed from the font.
struct StyleView {
  std::string_view font_name;
  double font_size = 0;
  std::optional<StyleColor> color = std::nullopt;
  bool bold = false;
  bool italic = false;
};

// The size a style records for an effective size: its magnitude rounded to
// 1/100 point; 0 for a value that is not finite.
double style_font_size(double effective_size);

// Distinct styles in order of first addition.
class StyleTable {
 public:
  StyleTable() = default;
  explicit StyleTable(size_t capacity) : capacity_(capacity) {}

  // The index of the style, adding it at the end when it is new. The name
  // is made valid UTF-8 and cut to kMaxStyleFontNameBytes, the size rounded
  // with style_font_size. kNoStyle for a new style once the table holds
  // `capacity` styles.
  uint32_t intern(const StyleView& style);
  uint32_t intern(const CharStyle& style);

  // The style at `index`; nullptr for kNoStyle or an index past the end.
  const CharStyle* find(uint32_t index) const {
    return index < styles_.size() ? &styles_[index] : nullptr;
  }
  std::span<const CharStyle> styles() const { return styles_; }
  size_t size() const { return styles_.size(); }
  bool empty() const { return styles_.empty(); }

 private:
  // The index of `style` (already normalised), added when new.
  uint32_t lookup(const StyleView& style, uint64_t hash);
  void grow();

  std::vector<CharStyle> styles_;
  std::vector<uint64_t> hashes_;  // per style
  // Open addressing over style positions; kNoStyle marks an empty slot.
  std::vector<uint32_t> slots_;
  // The last style looked up: runs of one style skip the hash.
  uint32_t last_ = kNoStyle;
  size_t capacity_ = kMaxStyles;
};

// For each style of `from`, its index in `into` (added where new), so that
// indices into `from` can be rewritten with remap_style.
std::vector<uint32_t> merge_style_table(StyleTable& into, const StyleTable& from);

// `mapping[style]`, or kNoStyle for kNoStyle or an index past the mapping.
inline uint32_t remap_style(std::span<const uint32_t> mapping, uint32_t style) {
  return style < mapping.size() ? mapping[style] : kNoStyle;
}

}  // namespace tressa::text

#endif  // TRESSA_TEXT_CHAR_STYLE_H_
