/*
 * Turns an index (page rectangles, diagnostics, styles, blocks and optionally per-block character
 * boxes) into a byte string and back, and does the same for the characters of a single block.
 * Writer appends little-endian fixed-width numbers, LEB128 varints and doubles by their bit
 * pattern, then finish adds a CRC-32 over everything before it. Reader reads at its cursor, and
 * the parse functions call has() or bound counts by remaining() before reading. Parsing runs
 * check_envelope first, then reads the sections in written order, and leftover bytes count as
 * damage. Edges equal to a neighbour's are left out and marked in a flag byte.
 */
#include "index/index_serialization.h"

#include <zlib.h>

#include <bit>
#include <cstddef>
#include <limits>
#include <unordered_map>

#include "base/utf8.h"

namespace tressa::index {
namespace {

// Each magic is eight bytes; together with the version and flags words it fills the kHeaderSize of
// 16.
constexpr std::string_view kIndexMagic = "TRESSAIX";
constexpr std::string_view kCharsMagic = "TRESSACB";
constexpr uint32_t kFlagChars = 1;
constexpr size_t kHeaderSize = 16;
// kRectSize is four doubles of 8 bytes, and kCrcSize is the trailing u32 checksum.
constexpr size_t kRectSize = 32;
constexpr size_t kCrcSize = 4;

// Edges that repeat a known value are left out; a flag byte says which.
// Blocks: the top, bottom and page of the block before; characters: the
// top and bottom of their block, and as left the right of the character
// before (the block's left for the first one).
constexpr uint8_t kSameTop = 1;
constexpr uint8_t kSameBottom = 2;
constexpr uint8_t kSameLeft = 4;
constexpr uint8_t kSamePage = 8;
constexpr uint8_t kSameStyle = 16;
// kAllFlags is the union of the five bits above, the only ones a character's flag byte may hold.
constexpr uint8_t kAllFlags = 31;
// A block's direction sits in two more bits of its flag byte; 0 (left to
// right) is what data written before directions existed holds there.
constexpr int kDirectionShift = 4;
// Bits 4 and 5, together 0x30; reading casts these two bits straight into TextDirection.
constexpr uint8_t kDirectionBits = 3 << kDirectionShift;
// A block is at least its flags, left, right, two one-byte counts and a
// one-byte style; a character its flags, a one-byte code point and its
// right; a style a one-byte name length, its size and flags.
constexpr size_t kMinBlockSize = 1 + 16 + 3;
constexpr size_t kMinCharSize = 1 + 1 + 8;
constexpr size_t kMinStyleSize = 1 + 8 + 1;
// Style flags.
constexpr uint8_t kStyleColor = 1;
constexpr uint8_t kStyleBold = 2;
constexpr uint8_t kStyleItalic = 4;

// A style index as written: index + 1, 0 for unknown.
uint64_t style_code(uint32_t style) { return style == text::kNoStyle ? 0 : uint64_t{style} + 1; }

// Compares bit patterns, not values: -0.0 and 0.0 differ and a NaN matches an identical NaN, so a
// reader copying the neighbour's value gets back exactly the written bits.
bool same_bits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Starts from zlib's initial value and chains the running CRC through each call, so the pieces
// give the same result as one pass.
uint32_t crc_of(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt: feed large inputs in pieces.
  while (!bytes.empty()) {
    const size_t piece = std::min<size_t>(bytes.size(), std::numeric_limits<uInt>::max());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(piece));
    bytes.remove_prefix(piece);
  }
  return static_cast<uint32_t>(crc);
}

class Writer {
 public:
  // expected only sizes the reservation; a wrong guess costs a reallocation, not correctness.
  explicit Writer(size_t expected) { out_.reserve(expected); }

  void bytes(std::string_view b) { out_.append(b); }
  void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // Little-endian byte by byte whatever the host order: 0x01020304 is written 04 03 02 01.
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void f64(double v) { u64(std::bit_cast<uint64_t>(v)); }
  void rect(const geometry::Rectangle& r) {
    f64(r.top);
    f64(r.left);
    f64(r.bottom);
    f64(r.right);
  }
  void header(std::string_view magic, uint32_t flags) {
    bytes(magic);
    u32(kIndexFormatVersion);
    u32(flags);
  }
  // Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300
  // becomes 0xAC 0x02, and values under 128 take one byte.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<char>(v));
  }
  // Per style: varint name length, name bytes, f64 size, a flag byte, then three f64 channels only
  // when kStyleColor is set; a fixed u64 count comes first.
  void styles(std::span<const text::CharStyle> styles) {
    u64(styles.size());
    for (const text::CharStyle& s : styles) {
      varint(s.font_name.size());
      bytes(s.font_name);
      f64(s.font_size);
      u8(static_cast<uint8_t>((s.color ? kStyleColor : 0) | (s.bold ? kStyleBold : 0) |
                              (s.italic ? kStyleItalic : 0)));
      if (s.color) {
        f64(s.color->r);
        f64(s.color->g);
        f64(s.color->b);
      }
    }
  }
  // Characters whose style indices `restyle` turns into the written ones;
  // the first is compared with `block_style` (already turned).
  template <typename Restyle>
  void chars(std::span<const text::CharBBox> chars, uint64_t page_index,
             const geometry::Rectangle& block, uint32_t block_style, Restyle restyle) {
    // left and style carry the previous character's right and written style; the first character
    // is compared with the block's left and style.
    double left = block.left;
    uint32_t style = block_style;
    for (const text::CharBBox& c : chars) {
      uint8_t flags = 0;
      if (same_bits(c.top, block.top)) flags |= kSameTop;
      if (same_bits(c.bottom, block.bottom)) flags |= kSameBottom;
      if (same_bits(c.left, left)) flags |= kSameLeft;
      if (c.page_index == page_index) flags |= kSamePage;
      const uint32_t own = restyle(c.style);
      if (own == style) flags |= kSameStyle;
      u8(flags);
      // Only scalar values are stored; anything else reads as U+FFFD.
      varint(c.ch > 0x10FFFF ? 0xFFFD : static_cast<uint32_t>(c.ch));
      if ((flags & kSameTop) == 0) f64(c.top);
      if ((flags & kSameLeft) == 0) f64(c.left);
      if ((flags & kSameBottom) == 0) f64(c.bottom);
      // right is always written: it is the one edge never taken from a neighbour, and it becomes
      // the next character's implied left.
      f64(c.right);
      if ((flags & kSamePage) == 0) u64(c.page_index);
      if ((flags & kSameStyle) == 0) varint(style_code(own));
      left = c.right;
      style = own;
    }
  }
  // The CRC covers header and body alike; out_ is moved out, so finish is the writer's last call.
  std::string finish() {
    u32(crc_of(out_));
    return std::move(out_);
  }

 private:
  std::string out_;
};

// A cursor over the input; every read checks the remaining size first.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : in_(bytes) {}

  // pos_ stays within in_ as long as each read is preceded by a has() check, so this subtraction
  // does not wrap.
  size_t remaining() const { return in_.size() - pos_; }
  bool has(size_t n) const { return n <= remaining(); }

  // substr clamps n to what is left, but pos_ still advances by n, which is why callers check
  // has(n) first.
  std::string_view bytes(size_t n) {
    const std::string_view out = in_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  uint8_t u8() { return static_cast<uint8_t>(in_[pos_++]); }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(in_[pos_++])} << (8 * i);
    return v;
  }
  uint64_t u64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<uint8_t>(in_[pos_++])} << (8 * i);
    return v;
  }
  double f64() { return std::bit_cast<double>(u64()); }
  // A LEB128 number of at most 64 bits; nullopt when short or too long.
  std::optional<uint64_t> varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && pos_ < in_.size(); shift += 7) {
      const uint8_t byte = static_cast<uint8_t>(in_[pos_++]);
      // At shift 63 only one bit of the value is left, so only bytes 0 and 1 are accepted there;
      // anything larger, including a continuation, is refused.
      if (shift == 63 && byte > 1) return std::nullopt;
      v |= uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) return v;
    }
    return std::nullopt;
  }
  geometry::Rectangle rect() {
    geometry::Rectangle r;
    r.top = f64();
    r.left = f64();
    r.bottom = f64();
    r.right = f64();
    return r;
  }

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

// Checks the magic, version, CRC and size of the header; on success the
// reader stands after the flags, over the input without its CRC.
std::optional<IndexFormatError> check_envelope(std::string_view bytes, std::string_view magic,
                                               uint32_t& flags) {
  // The input must hold the 16-byte header and the CRC before anything is read; a shorter input or
  // a wrong magic is reported as not an index rather than as damage.
  if (bytes.size() < kHeaderSize + kCrcSize || bytes.substr(0, magic.size()) != magic) {
    return IndexFormatError{"not a serialized tressa index"};
  }
  // Version and flags occupy bytes 8 to 15; flags is set before the version is checked.
  Reader header(bytes.substr(magic.size(), 8));
  const uint32_t version = header.u32();
  flags = header.u32();
  if (version != kIndexFormatVersion) {
    return IndexFormatError{"unsupported format version " + std::to_string(version) +
                            " (this build reads version " + std::to_string(kIndexFormatVersion) +
                            ")"};
  }
  // The stored CRC is the last four bytes and covers everything before them.
  Reader tail(bytes.substr(bytes.size() - kCrcSize));
  if (tail.u32() != crc_of(bytes.substr(0, bytes.size() - kCrcSize))) {
    return IndexFormatError{"damaged data (checksum mismatch)"};
  }
  return std::nullopt;
}

// Reads a style table into `table`; `mapping` gives each stored style's
// index there (equal stored styles share one). false when the input is
// short or a name is not UTF-8.
bool read_styles(Reader& r, text::StyleTable& table, std::vector<uint32_t>& mapping) {
  if (!r.has(8)) return false;
  const uint64_t count = r.u64();
  // count is capped both by the smallest possible style size and by kMaxStyles before mapping is
  // reserved.
  if (count > r.remaining() / kMinStyleSize || count > text::kMaxStyles) return false;
  mapping.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    const std::optional<uint64_t> name_size = r.varint();
    // The name length is bounded first, so name_size + 9 (name, f64 size, flag byte) cannot wrap.
    if (!name_size || *name_size > text::kMaxStyleFontNameBytes || !r.has(*name_size + 9)) {
      return false;
    }
    text::StyleView style;
    style.font_name = r.bytes(static_cast<size_t>(*name_size));
    style.font_size = r.f64();
    const uint8_t flags = r.u8();
    // Unknown flag bits or a name that is not UTF-8 fail the whole table.
    if ((flags & ~(kStyleColor | kStyleBold | kStyleItalic)) != 0 ||
        !base::is_valid_utf8(style.font_name)) {
      return false;
    }
    if ((flags & kStyleColor) != 0) {
      if (!r.has(24)) return false;
      style.color = text::StyleColor{r.f64(), r.f64(), r.f64()};
    }
    style.bold = (flags & kStyleBold) != 0;
    style.italic = (flags & kStyleItalic) != 0;
    // intern may return an index already given to an equal style, so mapping can hold repeats.
    mapping.push_back(table.intern(style));
  }
  return true;
}

// A written style (see style_code) through `mapping`; nullopt when it lies
// past the table.
std::optional<uint32_t> read_style(Reader& r, std::span<const uint32_t> mapping) {
  const std::optional<uint64_t> code = r.varint();
  // Code 0 means no style and code k means mapping[k - 1], so a code equal to mapping.size() is
  // the last valid one; with three stored styles, 4 is refused.
  if (!code || *code > mapping.size()) return std::nullopt;
  return *code == 0 ? text::kNoStyle : mapping[static_cast<size_t>(*code - 1)];
}

// Reads `count` characters of a block whose style is `block_style`;
// nullopt when the input is short, a code point is not a Unicode scalar
// value or a style lies past the table.
std::optional<std::vector<text::CharBBox>> read_chars(Reader& r, uint64_t count,
                                                      uint64_t page_index,
                                                      const geometry::Rectangle& block,
                                                      uint32_t block_style,
                                                      std::span<const uint32_t> mapping) {
  // Bounding count by kMinCharSize before the vector is sized keeps a forged count from allocating
  // past what the input could hold.
  if (count > r.remaining() / kMinCharSize) return std::nullopt;
  std::vector<text::CharBBox> out(static_cast<size_t>(count));
  double left = block.left;
  uint32_t style = block_style;
  for (text::CharBBox& c : out) {
    if (!r.has(kMinCharSize)) return std::nullopt;
    const uint8_t flags = r.u8();
    const std::optional<uint64_t> code = r.varint();
    // Refuses surrogates and values past U+10FFFF, the scalar-value rule the writer applies.
    if ((flags & ~kAllFlags) != 0 || !code || *code > 0x10FFFF ||
        (*code >= 0xD800 && *code <= 0xDFFF)) {
      return std::nullopt;
    }
    // 8 bytes for right plus 8 for each edge or page not marked same; a style varint, when
    // present, is checked by read_style itself.
    const size_t size = 8 * (1 + ((flags & kSameTop) == 0) + ((flags & kSameLeft) == 0) +
                             ((flags & kSameBottom) == 0) + ((flags & kSamePage) == 0));
    if (!r.has(size)) return std::nullopt;
    c.ch = static_cast<char32_t>(*code);
    c.top = (flags & kSameTop) != 0 ? block.top : r.f64();
    c.left = (flags & kSameLeft) != 0 ? left : r.f64();
    c.bottom = (flags & kSameBottom) != 0 ? block.bottom : r.f64();
    c.right = r.f64();
    c.page_index = (flags & kSamePage) != 0 ? page_index : r.u64();
    if ((flags & kSameStyle) == 0) {
      const std::optional<uint32_t> own = read_style(r, mapping);
      if (!own) return std::nullopt;
      style = *own;
    }
    c.style = style;
    // Moving left to this character's right matches the writer, so a kSameLeft flag on the next
    // character resolves to the same value.
    left = c.right;
  }
  return out;
}

IndexFormatError truncated() {
  return IndexFormatError{"damaged data (truncated or inconsistent)"};
}

}  // namespace

// The expected size estimates the output for one reservation: fixed header parts, 16 bytes per
// block for optional edges, all text bytes and the minimum size of each character.
std::string serialize_index(const TextBlockIndex& index, const DocumentDiagnostics& diagnostics) {
  const std::vector<text::TextBlock>& blocks = index.blocks();
  const text::BlockChars* chars = index.block_chars().get();
  size_t expected = kHeaderSize + 8 + index.page_rects().size() * kRectSize + 10 +
                    8 * diagnostics.large_image_pages.size() + 8 +
                    blocks.size() * (kMinBlockSize + 16) + kCrcSize;
  for (size_t i = 0; i < blocks.size(); ++i) {
    expected += blocks[i].text.size();
    if (chars != nullptr && i < chars->size()) expected += chars->char_count(i) * kMinCharSize;
  }
  Writer w(expected);
  // Sections follow in this order, which deserialize_index reads back: header, page rectangles,
  // two diagnostic bytes, image pages, styles, block records, all texts back to back, then the
  // character lists when the flag is set.
  w.header(kIndexMagic, chars != nullptr ? kFlagChars : 0);
  w.u64(index.page_rects().size());
  for (const geometry::Rectangle& r : index.page_rects()) w.rect(r);
  w.u8(diagnostics.large_image_presence ? 1 : 0);
  w.u8(diagnostics.obfuscated_text_present ? 1 : 0);
  w.u64(diagnostics.large_image_pages.size());
  for (uint64_t page : diagnostics.large_image_pages) w.u64(page);
  w.styles(index.styles()->styles());
  w.u64(blocks.size());
  // Writer and reader both start from a default TextBlock, so the first block may also leave out
  // edges equal to those defaults and still read back.
  text::TextBlock previous;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const text::TextBlock& b = blocks[i];
    uint8_t flags = 0;
    if (same_bits(b.rect.top, previous.rect.top)) flags |= kSameTop;
    if (same_bits(b.rect.bottom, previous.rect.bottom)) flags |= kSameBottom;
    if (b.page_index == previous.page_index) flags |= kSamePage;
    // The direction's low two bits go to bits 4 and 5; block flags never set kSameLeft, since a
    // block's left and style code are always written.
    flags |= static_cast<uint8_t>((static_cast<uint8_t>(b.direction) & 3) << kDirectionShift);
    w.u8(flags);
    if ((flags & kSamePage) == 0) w.u64(b.page_index);
    if ((flags & kSameTop) == 0) w.f64(b.rect.top);
    w.f64(b.rect.left);
    if ((flags & kSameBottom) == 0) w.f64(b.rect.bottom);
    w.f64(b.rect.right);
    w.varint(b.text.size());
    // Blocks past the end of chars record a count of 0, which the reader turns into an empty list.
    w.varint(chars != nullptr && i < chars->size() ? chars->char_count(i) : 0);
    w.varint(style_code(b.style));
    // Only rect and page are carried forward, the fields compared above.
    previous.rect = b.rect;
    previous.page_index = b.page_index;
  }
  for (const text::TextBlock& b : blocks) w.bytes(b.text);
  if (chars != nullptr) {
    std::vector<text::CharBBox> list;
    for (size_t i = 0; i < blocks.size() && i < chars->size(); ++i) {
      chars->read(i, list);
      // Block styles are already indices into the written table, so restyle is the identity here.
      w.chars(list, blocks[i].page_index, blocks[i].rect, blocks[i].style,
              [](uint32_t style) { return style; });
    }
  }
  return w.finish();
}

std::variant<IndexContent, IndexFormatError> deserialize_index(std::string_view bytes) {
  uint32_t flags = 0;
  if (auto error = check_envelope(bytes, kIndexMagic, flags)) return *error;
  // kFlagChars is the only known flag; any other bit is refused rather than ignored.
  if ((flags & ~kFlagChars) != 0) return IndexFormatError{"unknown format flags"};
  const bool with_chars = (flags & kFlagChars) != 0;
  // The reader sees only the body between header and CRC, so remaining() reaching 0 means the body
  // is used up exactly.
  Reader r(bytes.substr(kHeaderSize, bytes.size() - kHeaderSize - kCrcSize));

  IndexContent content;
  if (!r.has(8)) return truncated();
  const uint64_t page_count = r.u64();
  if (page_count > r.remaining() / kRectSize) return truncated();
  content.page_rects.reserve(static_cast<size_t>(page_count));
  for (uint64_t i = 0; i < page_count; ++i) content.page_rects.push_back(r.rect());

  // Ten bytes: the two diagnostic bytes, each of which must be 0 or 1, and the u64 image-page
  // count.
  if (!r.has(10)) return truncated();
  const uint8_t presence = r.u8();
  const uint8_t obfuscated = r.u8();
  if (presence > 1 || obfuscated > 1) return truncated();
  content.diagnostics.large_image_presence = presence == 1;
  content.diagnostics.obfuscated_text_present = obfuscated == 1;
  const uint64_t image_pages = r.u64();
  if (image_pages > r.remaining() / 8) return truncated();
  content.diagnostics.large_image_pages.reserve(static_cast<size_t>(image_pages));
  for (uint64_t i = 0; i < image_pages; ++i)
    content.diagnostics.large_image_pages.push_back(r.u64());
  std::vector<uint32_t> styles;
  if (!read_styles(r, content.styles, styles)) return truncated();

  if (!r.has(8)) return truncated();
  const uint64_t block_count = r.u64();
  // Each block takes at least kMinBlockSize bytes, which bounds block_count before both arrays are
  // sized.
  if (block_count > r.remaining() / kMinBlockSize) return truncated();
  std::vector<uint64_t> char_counts(static_cast<size_t>(block_count));
  content.blocks.resize(static_cast<size_t>(block_count));
  uint64_t text_total = 0;
  text::TextBlock previous;
  for (size_t i = 0; i < content.blocks.size(); ++i) {
    text::TextBlock& b = content.blocks[i];
    if (!r.has(1)) return truncated();
    const uint8_t flags = r.u8();
    if ((flags & ~(kSameTop | kSameBottom | kSamePage | kDirectionBits)) != 0) return truncated();
    // Left and right are always present, hence the 2.
    const size_t size = 8 * (2 + ((flags & kSameTop) == 0) + ((flags & kSameBottom) == 0) +
                             ((flags & kSamePage) == 0));
    if (!r.has(size)) return truncated();
    b.page_index = (flags & kSamePage) != 0 ? previous.page_index : r.u64();
    b.rect.top = (flags & kSameTop) != 0 ? previous.rect.top : r.f64();
    b.rect.left = r.f64();
    b.rect.bottom = (flags & kSameBottom) != 0 ? previous.rect.bottom : r.f64();
    b.rect.right = r.f64();
    b.direction = static_cast<text::TextDirection>((flags & kDirectionBits) >> kDirectionShift);
    const std::optional<uint64_t> text_size = r.varint();
    const std::optional<uint64_t> char_count = r.varint();
    const std::optional<uint32_t> style = read_style(r, styles);
    if (!text_size || !char_count || !style || (!with_chars && *char_count != 0)) {
      return truncated();
    }
    b.style = *style;
    char_counts[i] = *char_count;
    // Each text and character takes at least one byte further on.
    if (*text_size > r.remaining() || *char_count > r.remaining()) return truncated();
    // Keeping the running sum of text sizes under what remains keeps the resize below within the
    // input's size.
    text_total += *text_size;
    if (text_total > r.remaining()) return truncated();
    b.text.resize(static_cast<size_t>(*text_size));  // filled below
    previous.rect = b.rect;
    previous.page_index = b.page_index;
  }
  // Texts follow all block records in block order; each is checked as UTF-8 before it is copied
  // into its block.
  for (text::TextBlock& b : content.blocks) {
    if (!r.has(b.text.size())) return truncated();
    const std::string_view text = r.bytes(b.text.size());
    if (!base::is_valid_utf8(text)) return IndexFormatError{"damaged data (invalid UTF-8 text)"};
    b.text.assign(text);
  }
  if (with_chars) {
    text::BlockChars chars;
    // Every block gets a list, empty when its count is 0, so chars ends with one entry per block.
    for (size_t i = 0; i < content.blocks.size(); ++i) {
      auto list = read_chars(r, char_counts[i], content.blocks[i].page_index,
                             content.blocks[i].rect, content.blocks[i].style, styles);
      if (!list) return truncated();
      chars.push_back(*list);
    }
    chars.shrink_to_fit();
    content.chars = std::move(chars);
  }
  // Bytes left after the last section mean the data does not match its own counts.
  if (r.remaining() != 0) return truncated();
  return content;
}

// Writes kCharsMagic's header, the count, the page, the block rectangle, a table of only the
// styles used, the block's style code and the characters.
std::string serialize_char_boxes(std::span<const text::CharBBox> chars, uint64_t page_index,
                                 const geometry::Rectangle& block, const text::StyleTable& styles,
                                 uint32_t block_style) {
  // Only the styles used go along, numbered by first use.
  text::StyleTable used;
  std::unordered_map<uint32_t, uint32_t> renumbered;
  // Maps an index of styles to one in used. An unknown index becomes kNoStyle. A known index is
  // interned the first time it is met, so equal styles can share a number.
  auto restyle = [&](uint32_t style) {
    const text::CharStyle* s = styles.find(style);
    if (s == nullptr) return text::kNoStyle;
    auto [it, added] = renumbered.try_emplace(style, text::kNoStyle);
    if (added) it->second = used.intern(*s);
    return it->second;
  };
  // The block's style and every character's are renumbered before anything is written, because
  // used must be complete when w.styles writes it; the calls made inside w.chars then hit the
  // cache in renumbered.
  const uint32_t own_style = restyle(block_style);
  for (const text::CharBBox& c : chars) restyle(c.style);
  Writer w(kHeaderSize + 16 + kRectSize + chars.size() * (kMinCharSize + 8) + kCrcSize);
  w.header(kCharsMagic, 0);
  w.u64(chars.size());
  w.u64(page_index);
  w.rect(block);
  w.styles(used.styles());
  w.varint(style_code(own_style));
  w.chars(chars, page_index, block, own_style, restyle);
  return w.finish();
}

std::variant<CharBoxes, IndexFormatError> deserialize_char_boxes(std::string_view bytes) {
  uint32_t flags = 0;
  if (auto error = check_envelope(bytes, kCharsMagic, flags)) return *error;
  if (flags != 0) return IndexFormatError{"unknown format flags"};
  Reader r(bytes.substr(kHeaderSize, bytes.size() - kHeaderSize - kCrcSize));
  // Count, page and block rectangle are fixed-width, 48 bytes together.
  if (!r.has(16 + kRectSize)) return truncated();
  const uint64_t count = r.u64();
  const uint64_t page_index = r.u64();
  const geometry::Rectangle block = r.rect();
  CharBoxes out;
  std::vector<uint32_t> styles;
  if (!read_styles(r, out.styles, styles)) return truncated();
  const std::optional<uint32_t> block_style = read_style(r, styles);
  if (!block_style) return truncated();
  out.block_style = *block_style;
  auto chars = read_chars(r, count, page_index, block, out.block_style, styles);
  // As for a whole index, bytes left after the characters count as damage.
  if (!chars || r.remaining() != 0) return truncated();
  out.chars = std::move(*chars);
  return out;
}

}  // namespace tressa::index
