#include "index/index_serialization.h"

#include <zlib.h>

#include <bit>
#include <cstddef>
#include <limits>

#include "base/utf8.h"

namespace tressa::index {
namespace {

constexpr std::string_view kIndexMagic = "TRESSAIX";
constexpr std::string_view kCharsMagic = "TRESSACB";
constexpr uint32_t kFlagChars = 1;
constexpr uint32_t kPageFollows = uint32_t{1} << 31;
constexpr size_t kHeaderSize = 16;
constexpr size_t kRectSize = 32;
constexpr size_t kBlockSize = 8 + kRectSize + 4 + 4;
constexpr size_t kMinCharSize = 4 + kRectSize;
constexpr size_t kCrcSize = 4;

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
  explicit Writer(size_t expected) { out_.reserve(expected); }

  void bytes(std::string_view b) { out_.append(b); }
  void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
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
  void chars(std::span<const text::CharBBox> chars, uint64_t page_index) {
    for (const text::CharBBox& c : chars) {
      // Only scalar values are stored; anything else reads as U+FFFD.
      const uint32_t code = c.ch > 0x10FFFF ? 0xFFFD : static_cast<uint32_t>(c.ch);
      const bool own_page = c.page_index != page_index;
      u32(own_page ? (code | kPageFollows) : code);
      f64(c.top);
      f64(c.left);
      f64(c.bottom);
      f64(c.right);
      if (own_page) u64(c.page_index);
    }
  }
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

  size_t remaining() const { return in_.size() - pos_; }
  bool has(size_t n) const { return n <= remaining(); }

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
  if (bytes.size() < kHeaderSize + kCrcSize || bytes.substr(0, magic.size()) != magic) {
    return IndexFormatError{"not a serialized tressa index"};
  }
  Reader header(bytes.substr(magic.size(), 8));
  const uint32_t version = header.u32();
  flags = header.u32();
  if (version != kIndexFormatVersion) {
    return IndexFormatError{"unsupported format version " + std::to_string(version) +
                            " (this build reads version " + std::to_string(kIndexFormatVersion) +
                            ")"};
  }
  Reader tail(bytes.substr(bytes.size() - kCrcSize));
  if (tail.u32() != crc_of(bytes.substr(0, bytes.size() - kCrcSize))) {
    return IndexFormatError{"damaged data (checksum mismatch)"};
  }
  return std::nullopt;
}

// Reads `count` characters; nullopt when the input is short or a code
// point is not a Unicode scalar value.
std::optional<std::vector<text::CharBBox>> read_chars(Reader& r, uint64_t count,
                                                      uint64_t page_index) {
  if (count > r.remaining() / kMinCharSize) return std::nullopt;
  std::vector<text::CharBBox> out(static_cast<size_t>(count));
  for (text::CharBBox& c : out) {
    if (!r.has(kMinCharSize)) return std::nullopt;
    const uint32_t word = r.u32();
    const uint32_t code = word & ~kPageFollows;
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    c.ch = static_cast<char32_t>(code);
    c.top = r.f64();
    c.left = r.f64();
    c.bottom = r.f64();
    c.right = r.f64();
    c.page_index = page_index;
    if ((word & kPageFollows) != 0) {
      if (!r.has(8)) return std::nullopt;
      c.page_index = r.u64();
    }
  }
  return out;
}

IndexFormatError truncated() {
  return IndexFormatError{"damaged data (truncated or inconsistent)"};
}

}  // namespace

std::string serialize_index(const TextBlockIndex& index, const DocumentDiagnostics& diagnostics) {
  const std::vector<text::TextBlock>& blocks = index.blocks();
  const text::BlockChars* chars = index.block_chars().get();
  size_t expected = kHeaderSize + 8 + index.page_rects().size() * kRectSize + 10 +
                    8 * diagnostics.large_image_pages.size() + 8 + blocks.size() * kBlockSize +
                    kCrcSize;
  for (size_t i = 0; i < blocks.size(); ++i) {
    expected += blocks[i].text.size();
    if (chars != nullptr && i < chars->size()) expected += (*chars)[i].size() * kMinCharSize;
  }
  Writer w(expected);
  w.header(kIndexMagic, chars != nullptr ? kFlagChars : 0);
  w.u64(index.page_rects().size());
  for (const geometry::Rectangle& r : index.page_rects()) w.rect(r);
  w.u8(diagnostics.large_image_presence ? 1 : 0);
  w.u8(diagnostics.obfuscated_text_present ? 1 : 0);
  w.u64(diagnostics.large_image_pages.size());
  for (uint64_t page : diagnostics.large_image_pages) w.u64(page);
  w.u64(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    const text::TextBlock& b = blocks[i];
    w.u64(b.page_index);
    w.rect(b.rect);
    w.u32(static_cast<uint32_t>(b.text.size()));
    const size_t count = chars != nullptr && i < chars->size() ? (*chars)[i].size() : 0;
    w.u32(static_cast<uint32_t>(count));
  }
  for (const text::TextBlock& b : blocks) w.bytes(b.text);
  if (chars != nullptr) {
    for (size_t i = 0; i < blocks.size() && i < chars->size(); ++i) {
      w.chars((*chars)[i], blocks[i].page_index);
    }
  }
  return w.finish();
}

std::variant<IndexContent, IndexFormatError> deserialize_index(std::string_view bytes) {
  uint32_t flags = 0;
  if (auto error = check_envelope(bytes, kIndexMagic, flags)) return *error;
  if ((flags & ~kFlagChars) != 0) return IndexFormatError{"unknown format flags"};
  const bool with_chars = (flags & kFlagChars) != 0;
  Reader r(bytes.substr(kHeaderSize, bytes.size() - kHeaderSize - kCrcSize));

  IndexContent content;
  if (!r.has(8)) return truncated();
  const uint64_t page_count = r.u64();
  if (page_count > r.remaining() / kRectSize) return truncated();
  content.page_rects.reserve(static_cast<size_t>(page_count));
  for (uint64_t i = 0; i < page_count; ++i) content.page_rects.push_back(r.rect());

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

  if (!r.has(8)) return truncated();
  const uint64_t block_count = r.u64();
  if (block_count > r.remaining() / kBlockSize) return truncated();
  std::vector<uint32_t> char_counts(static_cast<size_t>(block_count));
  content.blocks.resize(static_cast<size_t>(block_count));
  uint64_t text_total = 0;
  for (size_t i = 0; i < content.blocks.size(); ++i) {
    text::TextBlock& b = content.blocks[i];
    b.page_index = r.u64();
    b.rect = r.rect();
    const uint32_t text_size = r.u32();
    char_counts[i] = r.u32();
    if (!with_chars && char_counts[i] != 0) return truncated();
    text_total += text_size;
    if (text_total > r.remaining()) return truncated();
    b.text.resize(text_size);  // filled below
  }
  for (text::TextBlock& b : content.blocks) {
    if (!r.has(b.text.size())) return truncated();
    const std::string_view text = r.bytes(b.text.size());
    if (!base::is_valid_utf8(text)) return IndexFormatError{"damaged data (invalid UTF-8 text)"};
    b.text.assign(text);
  }
  if (with_chars) {
    text::BlockChars chars(content.blocks.size());
    for (size_t i = 0; i < chars.size(); ++i) {
      auto list = read_chars(r, char_counts[i], content.blocks[i].page_index);
      if (!list) return truncated();
      chars[i] = std::move(*list);
    }
    content.chars = std::move(chars);
  }
  if (r.remaining() != 0) return truncated();
  return content;
}

std::string serialize_char_boxes(std::span<const text::CharBBox> chars, uint64_t page_index) {
  Writer w(kHeaderSize + 16 + chars.size() * kMinCharSize + kCrcSize);
  w.header(kCharsMagic, 0);
  w.u64(chars.size());
  w.u64(page_index);
  w.chars(chars, page_index);
  return w.finish();
}

std::variant<std::vector<text::CharBBox>, IndexFormatError> deserialize_char_boxes(
    std::string_view bytes) {
  uint32_t flags = 0;
  if (auto error = check_envelope(bytes, kCharsMagic, flags)) return *error;
  if (flags != 0) return IndexFormatError{"unknown format flags"};
  Reader r(bytes.substr(kHeaderSize, bytes.size() - kHeaderSize - kCrcSize));
  if (!r.has(16)) return truncated();
  const uint64_t count = r.u64();
  const uint64_t page_index = r.u64();
  auto chars = read_chars(r, count, page_index);
  if (!chars || r.remaining() != 0) return truncated();
  return std::move(*chars);
}

}  // namespace tressa::index
