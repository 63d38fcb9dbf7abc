/*
 * Reads a simple font's "Encoding" value into an optional base table plus the (code, glyph name)
 * pairs of its "Differences", and answers which character a code has in a base table.
 * parse_simple_encoding starts parse_encoding at depth 0. A name goes through named_base. A
 * dictionary first recurses into its "BaseEncoding" and then appends its own "Differences" through
 * read_differences. base_encoding_char sends the three Latin tables through table_char and the two
 * symbolic bases to their own lookups.
 */
#include "fonts/simple_encoding.h"

#include <string_view>
#include <utility>

#include "base/utf8.h"
#include "fonts/simple_encoding_tables.h"
#include "fonts/symbolic_encodings.h"

namespace tressa::fonts {
namespace {

using model::Object;

// Simple-font codes are one byte, so only 0..255 index the tables.
constexpr uint32_t kCodeCount = 256;

// "BaseEncoding" should be a name; a dictionary there is tolerated, but a
// chain of them (or a dictionary naming itself) stops at this depth and then
// counts as unreadable.
constexpr int kMaxBaseEncodingDepth = 8;

std::optional<char32_t> table_char(const SingleByteTable& table, uint32_t code) {
  if (code >= kCodeCount) return std::nullopt;
  const uint16_t value = table[code];
  // A 0 entry marks a code the table leaves empty; other values that are not Unicode scalar
  // values, such as surrogates, are rejected the same way.
  if (value == 0 || !base::is_scalar_value(value)) return std::nullopt;
  return static_cast<char32_t>(value);
}

std::optional<BaseEncoding> named_base(std::string_view name) {
  if (name == "WinAnsiEncoding") return BaseEncoding::kWinAnsi;
  if (name == "MacRomanEncoding") return BaseEncoding::kMacRoman;
  if (name == "StandardEncoding") return BaseEncoding::kStandard;
  return std::nullopt;
}

// Walks a "Differences" array: an integer 0..255 sets the current code, each
// name after it takes the current code and moves it on.
void read_differences(const parser::PdfDoc& doc, const model::Array& differences,
                      std::vector<std::pair<uint8_t, std::string>>& out) {
  uint32_t code = 0;
  bool code_valid = false;
  for (const Object& raw : differences) {
    const Object& element = doc.resolve(raw);
    if (const auto number = element.get_if<int64_t>()) {
      // Integers outside 0..255 are skipped and leave the current code as it was. In [300 /a], a
      // first /a is therefore dropped.
      if (*number >= 0 && *number < static_cast<int64_t>(kCodeCount)) {
        code = static_cast<uint32_t>(*number);
        code_valid = true;
      }
    } else if (const std::string* name = element.as_name()) {
      // Names that come before any valid integer have no code to take.
      if (!code_valid) continue;
      out.emplace_back(static_cast<uint8_t>(code), *name);
      // Past 255 the code stops being valid instead of wrapping through the uint8_t cast. For [254
      // /a /b /c], /a takes 254, /b takes 255 and /c is dropped until another integer appears.
      code_valid = code < kCodeCount - 1;
      ++code;
    }
  }
}

std::optional<SimpleEncoding> parse_encoding(const parser::PdfDoc& doc, const Object& value,
                                             int depth) {
  const Object& encoding = doc.resolve(value);
  if (const std::string* name = encoding.as_name()) {
    std::optional<BaseEncoding> base = named_base(*name);
    if (!base) return std::nullopt;
    return SimpleEncoding{base, {}};
  }
  const model::Dictionary* dict = encoding.as_dict();
  if (dict == nullptr) return std::nullopt;

  SimpleEncoding result;
  if (const Object* base = dict->find("BaseEncoding");
      base != nullptr && depth < kMaxBaseEncodingDepth) {
    // A base that gives nothing, such as an unknown name, leaves result default-constructed, with
    // no base and no differences.
    if (std::optional<SimpleEncoding> base_encoding = parse_encoding(doc, *base, depth + 1)) {
      // The base dictionary's differences come first, so this dictionary's own entries for the
      // same code come later and win.
      result = std::move(*base_encoding);
    }
  }
  if (const model::Array* array = doc.get_array(*dict, "Differences")) {
    read_differences(doc, *array, result.differences);
  }
  return result;
}

}  // namespace

std::optional<SimpleEncoding> parse_simple_encoding(const parser::PdfDoc& doc,
                                                    const Object& encoding) {
  return parse_encoding(doc, encoding, 0);
}

std::optional<char32_t> base_encoding_char(BaseEncoding base, uint32_t code) {
  switch (base) {
    case BaseEncoding::kWinAnsi:
      return table_char(kWinAnsiTable, code);
    case BaseEncoding::kMacRoman:
      return table_char(kMacRomanTable, code);
    case BaseEncoding::kStandard:
      return table_char(kStandardTable, code);
    case BaseEncoding::kSymbol:
      return symbol_char(code);
    case BaseEncoding::kZapfDingbats:
      return zapf_dingbats_char(code);
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}

std::optional<char32_t> win_ansi_char(uint32_t code) { return table_char(kWinAnsiTable, code); }

}  // namespace tressa::fonts
