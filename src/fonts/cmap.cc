#include "fonts/cmap.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "base/utf16.h"
#include "base/utf8.h"
#include "fonts/cmap_tokenizer.h"

namespace tressa::fonts {
namespace {

enum class Section { kCodespace, kBfChar, kBfRange, kCidChar, kCidRange };

struct SectionKeywords {
  std::string_view begin;
  std::string_view end;
  Section section;
};

constexpr SectionKeywords kSections[] = {
    {"begincodespacerange", "endcodespacerange", Section::kCodespace},
    {"beginbfchar", "endbfchar", Section::kBfChar},
    {"beginbfrange", "endbfrange", Section::kBfRange},
    {"begincidchar", "endcidchar", Section::kCidChar},
    {"begincidrange", "endcidrange", Section::kCidRange},
};

const SectionKeywords* find_section(std::string_view token, bool reads_cid_sections) {
  for (const SectionKeywords& keywords : kSections) {
    if (token != keywords.begin) continue;
    const bool is_cid =
        keywords.section == Section::kCidChar || keywords.section == Section::kCidRange;
    return is_cid && !reads_cid_sections ? nullptr : &keywords;
  }
  return nullptr;
}

// Big-endian; with more than four bytes only the last four count.
uint32_t code_from_bytes(std::string_view bytes) {
  uint32_t value = 0;
  for (char byte : bytes) value = (value << 8) | static_cast<uint8_t>(byte);
  return value;
}

std::string hex_bytes_of_next(CMapTokenizer& tokens) {
  std::optional<std::string> token = tokens.next();
  return token ? parse_hex_token(*token) : std::string();
}

// A decimal CID token: digits only, within 32 bits.
std::optional<uint32_t> parse_cid(std::string_view token) {
  uint32_t cid = 0;
  const char* end = token.data() + token.size();
  auto [stop, error] = std::from_chars(token.data(), end, cid);
  if (token.empty() || error != std::errc() || stop != end) return std::nullopt;
  return cid;
}

// How many more codes one stream may store or walk.
class CodeBudget {
 public:
  bool take_one() {
    if (left_ == 0) return false;
    --left_;
    return true;
  }
  // The number of codes from `low` to `high` an entry may walk: the range
  // size, capped per entry and by what the stream has left.
  uint32_t take_range(uint32_t low, uint32_t high) {
    if (high < low) return 0;
    const uint64_t size = uint64_t{high} - low + 1;
    const auto n = static_cast<uint32_t>(
        std::min<uint64_t>({size, uint64_t{kMaxCodesPerCMapRange}, uint64_t{left_}}));
    left_ -= n;
    return n;
  }

 private:
  uint32_t left_ = kMaxCodesPerCMap;
};

// Stores ToUnicode entries: destinations are UTF-16BE text.
struct ToUnicodeSink {
  static constexpr bool kReadsCidSections = false;
  std::unordered_map<uint32_t, std::u32string>& map;
  CodeBudget budget;

  void bf_char(std::string_view source, std::string_view destination) {
    bf_range_item(code_from_bytes(source), destination);
  }
  void bf_range_item(uint32_t code, std::string_view destination) {
    std::optional<std::u32string> text = base::utf16be_to_string(destination);
    if (text && budget.take_one()) map[code] = std::move(*text);
  }
  // Only the first character of the destination counts; it increases by one
  // per code, and codes whose character is not a scalar value store nothing.
  void bf_range(uint32_t low, uint32_t high, std::string_view destination) {
    std::optional<std::u32string> text = base::utf16be_to_string(destination);
    if (!text) return;
    char32_t c = text->front();
    const uint32_t count = budget.take_range(low, high);
    for (uint32_t i = 0; i < count && c <= 0x10FFFF; ++i, ++c) {
      if (base::is_scalar_value(c)) map[low + i] = std::u32string(1, c);
    }
  }
};

// Stores encoding CMap entries: destinations are CIDs.
struct EncodingSink {
  static constexpr bool kReadsCidSections = true;
  std::unordered_map<uint32_t, uint32_t>& map;
  CodeBudget budget;

  void bf_char(std::string_view source, std::string_view destination) {
    if (source.empty() || destination.empty() || !budget.take_one()) return;
    map[code_from_bytes(source)] = code_from_bytes(destination);
  }
  void bf_range_item(uint32_t code, std::string_view destination) {
    if (budget.take_one()) map[code] = code_from_bytes(destination);
  }
  void bf_range(uint32_t low, uint32_t high, std::string_view destination) {
    store_run(low, high, code_from_bytes(destination));
  }
  void cid_char(std::string_view source, std::string_view cid_token) {
    std::optional<uint32_t> cid = parse_cid(cid_token);
    if (source.empty() || !cid || !budget.take_one()) return;
    map[code_from_bytes(source)] = *cid;
  }
  void cid_range(std::string_view low, std::string_view high, std::string_view cid_token) {
    std::optional<uint32_t> cid = parse_cid(cid_token);
    if (low.empty() || high.empty() || !cid) return;
    store_run(code_from_bytes(low), code_from_bytes(high), *cid);
  }
  // low -> first, low + 1 -> first + 1, ... (32-bit wrap-around).
  void store_run(uint32_t low, uint32_t high, uint32_t first) {
    const uint32_t count = budget.take_range(low, high);
    for (uint32_t i = 0; i < count; ++i) map[low + i] = first + i;
  }
};

void read_codespace_entry(std::string_view low_token, CMapTokenizer& tokens,
                          std::vector<CodespaceRange>& codespace) {
  const std::string low = parse_hex_token(low_token);
  const std::string high = hex_bytes_of_next(tokens);
  if (low.empty() || low.size() != high.size()) return;
  codespace.push_back({static_cast<uint32_t>(std::min<size_t>(low.size(), UINT32_MAX)),
                       code_from_bytes(low), code_from_bytes(high)});
}

// The destinations after "[" up to the "]" token, which is consumed; the
// k-th belongs to code low + k while that is not above high.
template <typename Sink>
void read_bf_range_array(uint32_t low, uint32_t high, CMapTokenizer& tokens, Sink& sink) {
  uint64_t code = low;
  while (std::optional<std::string> token = tokens.next()) {
    if (*token == "]") return;
    if (code <= high && code - low < kMaxCodesPerCMapRange) {
      sink.bf_range_item(static_cast<uint32_t>(code), parse_hex_token(*token));
    }
    ++code;
  }
}

template <typename Sink>
void read_bf_range_entry(std::string_view low_token, CMapTokenizer& tokens, Sink& sink) {
  const uint32_t low = code_from_bytes(parse_hex_token(low_token));
  const uint32_t high = code_from_bytes(hex_bytes_of_next(tokens));
  const std::string third = tokens.next().value_or(std::string());
  if (third.starts_with('[')) {
    read_bf_range_array(low, high, tokens, sink);
  } else {
    sink.bf_range(low, high, parse_hex_token(third));
  }
}

// Reads one entry whose first token has been read; a missing token counts
// as empty.
template <typename Sink>
void read_entry(Section section, std::string_view first, CMapTokenizer& tokens, Sink& sink,
                std::vector<CodespaceRange>& codespace) {
  switch (section) {
    case Section::kCodespace:
      read_codespace_entry(first, tokens, codespace);
      return;
    case Section::kBfChar:
      sink.bf_char(parse_hex_token(first), hex_bytes_of_next(tokens));
      return;
    case Section::kBfRange:
      read_bf_range_entry(first, tokens, sink);
      return;
    case Section::kCidChar:
    case Section::kCidRange:
      if constexpr (Sink::kReadsCidSections) {
        const std::string source = parse_hex_token(first);
        if (section == Section::kCidChar) {
          sink.cid_char(source, tokens.next().value_or(std::string()));
        } else {
          const std::string high = hex_bytes_of_next(tokens);
          sink.cid_range(source, high, tokens.next().value_or(std::string()));
        }
      }
      return;
  }
}

// One pass over the tokens: sections start at their begin keyword and end at
// their end keyword or at the end of the bytes; tokens outside sections are
// ignored. Returns the codespace ranges, defaulted when none was declared.
template <typename Sink>
std::vector<CodespaceRange> read_cmap(std::string_view bytes, Sink& sink,
                                      bool* vertical = nullptr) {
  CMapTokenizer tokens{bytes};
  std::vector<CodespaceRange> codespace;
  bool after_wmode = false;
  while (std::optional<std::string> token = tokens.next()) {
    if (vertical && after_wmode) *vertical = *token == "1";
    after_wmode = *token == "/WMode";
    const SectionKeywords* keywords = find_section(*token, Sink::kReadsCidSections);
    if (!keywords) continue;
    while (std::optional<std::string> first = tokens.next()) {
      if (*first == keywords->end) break;
      read_entry(keywords->section, *first, tokens, sink, codespace);
    }
  }
  if (codespace.empty()) codespace.push_back({1, 0x00, 0xFF});
  return codespace;
}

}  // namespace

CMap parse_to_unicode_cmap(std::string_view bytes) {
  CMap cmap;
  ToUnicodeSink sink{cmap.map, {}};
  cmap.codespace = read_cmap(bytes, sink);
  return cmap;
}

EncodingMap parse_encoding_cmap(std::string_view bytes) {
  EncodingMap encoding;
  EncodingSink sink{encoding.map, {}};
  encoding.codespace = read_cmap(bytes, sink, &encoding.vertical);
  return encoding;
}

}  // namespace tressa::fonts
