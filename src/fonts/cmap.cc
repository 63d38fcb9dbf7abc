#include "fonts/cmap.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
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

// Disjoint runs by their first code while a stream is read: a run assigned
// later replaces what earlier ones mapped in its codes. Each assignment adds
// at most two runs and removes each run once, so a stream costs time and
// memory in its entries, not in the codes they cover.
class RunSet {
 public:
  void assign(CodeRun run) {
    auto it = runs_.lower_bound(run.low);
    if (it != runs_.begin()) {
      CodeRun& before = std::prev(it)->second;
      if (before.high >= run.low) {
        if (before.high > run.high)
          runs_.emplace_hint(it, run.high + 1, tail(before, run.high + 1));
        before.high = run.low - 1;
      }
    }
    while (it != runs_.end() && it->first <= run.high) {
      const CodeRun covered = it->second;
      it = runs_.erase(it);
      if (covered.high > run.high) {
        runs_.emplace_hint(it, run.high + 1, tail(covered, run.high + 1));
        break;
      }
    }
    runs_.emplace(run.low, run);
  }

  // The runs in code order, neighbours that continue each other joined when
  // `joinable` says their values may be.
  template <typename Joinable>
  std::vector<CodeRun> finish(const Joinable& joinable) {
    std::vector<CodeRun> runs;
    runs.reserve(runs_.size());
    for (const auto& [low, run] : runs_) {
      if (!runs.empty()) {
        CodeRun& last = runs.back();
        if (last.high + 1 == run.low && last.first + (run.low - last.low) == run.first &&
            joinable(last.first) && joinable(run.first)) {
          last.high = run.high;
          continue;
        }
      }
      runs.push_back(run);
    }
    runs_.clear();
    return runs;
  }

 private:
  // The part of `run` from `low` on.
  static CodeRun tail(const CodeRun& run, uint32_t low) {
    return CodeRun{low, run.high, run.first + (low - run.low)};
  }

  std::map<uint32_t, CodeRun> runs_;
};

// Stores ToUnicode entries: destinations are UTF-16BE text.
struct ToUnicodeSink {
  static constexpr bool kReadsCidSections = false;
  RunSet runs;
  std::vector<std::u32string>& texts;
  CodeBudget budget;

  void bf_char(std::string_view source, std::string_view destination) {
    bf_range_item(code_from_bytes(source), destination);
  }
  void bf_range_item(uint32_t code, std::string_view destination) {
    std::optional<std::u32string> text = base::utf16be_to_string(destination);
    if (!text || !budget.take_one()) return;
    if (text->size() == 1) {
      runs.assign(CodeRun{code, code, static_cast<uint32_t>(text->front())});
      return;
    }
    runs.assign(CodeRun{code, code, CMap::kTextValue + static_cast<uint32_t>(texts.size())});
    texts.push_back(std::move(*text));
  }
  // Only the first character of the destination counts; it increases by one
  // per code, and codes whose character is not a scalar value map nothing
  // (what an earlier entry gave them stays).
  void bf_range(uint32_t low, uint32_t high, std::string_view destination) {
    std::optional<std::u32string> text = base::utf16be_to_string(destination);
    if (!text) return;
    const char32_t c = text->empty() ? 0 : text->front();
    const uint32_t count = budget.take_range(low, high);
    if (count == 0) return;
    // The characters c .. c + count - 1, less the surrogates and what lies
    // past U+10FFFF.
    const uint64_t last = uint64_t{c} + count - 1;
    assign_chars(low, c, std::min<uint64_t>(last, 0xD7FF));
    assign_chars(low, c, std::min<uint64_t>(last, 0x10FFFF), 0xE000);
  }

 private:
  // Maps the codes of characters from max(c, from) to `to` (code low shows c).
  void assign_chars(uint32_t low, char32_t c, uint64_t to, uint64_t from = 0) {
    const uint64_t first = std::max<uint64_t>(c, from);
    if (first > to) return;
    const auto code = static_cast<uint32_t>(low + (first - c));
    runs.assign(
        CodeRun{code, static_cast<uint32_t>(code + (to - first)), static_cast<uint32_t>(first)});
  }
};

// Stores encoding CMap entries: destinations are CIDs.
struct EncodingSink {
  static constexpr bool kReadsCidSections = true;
  RunSet runs;
  CodeBudget budget;

  void bf_char(std::string_view source, std::string_view destination) {
    if (source.empty() || destination.empty() || !budget.take_one()) return;
    store_one(code_from_bytes(source), code_from_bytes(destination));
  }
  void bf_range_item(uint32_t code, std::string_view destination) {
    if (budget.take_one()) store_one(code, code_from_bytes(destination));
  }
  void bf_range(uint32_t low, uint32_t high, std::string_view destination) {
    store_run(low, high, code_from_bytes(destination));
  }
  void cid_char(std::string_view source, std::string_view cid_token) {
    std::optional<uint32_t> cid = parse_cid(cid_token);
    if (source.empty() || !cid || !budget.take_one()) return;
    store_one(code_from_bytes(source), *cid);
  }
  void cid_range(std::string_view low, std::string_view high, std::string_view cid_token) {
    std::optional<uint32_t> cid = parse_cid(cid_token);
    if (low.empty() || high.empty() || !cid) return;
    store_run(code_from_bytes(low), code_from_bytes(high), *cid);
  }
  void store_one(uint32_t code, uint32_t cid) { runs.assign(CodeRun{code, code, cid}); }
  // low -> first, low + 1 -> first + 1, ... (32-bit wrap-around).
  void store_run(uint32_t low, uint32_t high, uint32_t first) {
    const uint32_t count = budget.take_range(low, high);
    if (count > 0) runs.assign(CodeRun{low, low + (count - 1), first});
  }
};

size_t count_codes(std::span<const CodeRun> runs) {
  size_t codes = 0;
  for (const CodeRun& run : runs) codes += size_t{run.high - run.low} + 1;
  return codes;
}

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

std::optional<uint32_t> find_in_runs(std::span<const CodeRun> runs, uint32_t code) {
  auto after = std::upper_bound(runs.begin(), runs.end(), code,
                                [](uint32_t c, const CodeRun& run) { return c < run.low; });
  if (after == runs.begin()) return std::nullopt;
  const CodeRun& run = *std::prev(after);
  if (code > run.high) return std::nullopt;
  return run.first + (code - run.low);
}

size_t CMap::size() const { return count_codes(runs); }

std::vector<CodeRun> lowest_codes_by_char(const CMap& cmap) {
  // A later assignment wins: taken from the highest code down, each
  // character keeps its lowest code.
  RunSet by_char;
  for (auto run = cmap.runs.rbegin(); run != cmap.runs.rend(); ++run) {
    if (run->first >= CMap::kTextValue) continue;
    by_char.assign(CodeRun{run->first, run->first + (run->high - run->low), run->low});
  }
  return by_char.finish([](uint32_t) { return true; });
}

size_t EncodingMap::size() const { return count_codes(runs); }

CMap parse_to_unicode_cmap(std::string_view bytes) {
  CMap cmap;
  ToUnicodeSink sink{{}, cmap.texts, {}};
  cmap.codespace = read_cmap(bytes, sink);
  // Runs of characters continue each other; a text stands alone.
  cmap.runs = sink.runs.finish([](uint32_t value) { return value < CMap::kTextValue; });
  return cmap;
}

EncodingMap parse_encoding_cmap(std::string_view bytes) {
  EncodingMap encoding;
  EncodingSink sink{};
  encoding.codespace = read_cmap(bytes, sink, &encoding.vertical);
  encoding.runs = sink.runs.finish([](uint32_t) { return true; });
  return encoding;
}

}  // namespace tressa::fonts
