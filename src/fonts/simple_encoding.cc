#include "fonts/simple_encoding.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/utf8.h"
#include "fonts/simple_encoding_tables.h"

namespace tressa::fonts {
namespace {

using model::Object;

constexpr uint32_t kCodeCount = 256;

// "BaseEncoding" should be a name; a dictionary there is tolerated, but a
// chain of them (or a dictionary naming itself) stops at this depth and then
// counts as unreadable.
constexpr int kMaxBaseEncodingDepth = 8;

std::optional<char32_t> table_char(const SingleByteTable& table, uint32_t code) {
  if (code >= kCodeCount) return std::nullopt;
  const uint16_t value = table[code];
  if (value == 0 || !base::is_scalar_value(value)) return std::nullopt;
  return static_cast<char32_t>(value);
}

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool is_space_glyph_name(std::string_view name) {
  return equals_ascii_case_insensitive(name, "space") ||
         equals_ascii_case_insensitive(name, "nbspace") ||
         equals_ascii_case_insensitive(name, "nonbreakingspace");
}

// Walks a "Differences" array: an integer 0..255 sets the current code, each
// name after it takes the current code and moves it on. Only space names
// leave an override.
void apply_differences(const parser::PdfDoc& doc, const model::Array& differences,
                       CodeToUnicodeMap& overrides) {
  uint32_t code = 0;
  bool code_valid = false;
  for (const Object& raw : differences) {
    const Object& element = doc.resolve(raw);
    if (const auto number = element.get_if<int64_t>()) {
      if (*number >= 0 && *number < static_cast<int64_t>(kCodeCount)) {
        code = static_cast<uint32_t>(*number);
        code_valid = true;
      }
    } else if (const std::string* name = element.as_name()) {
      if (!code_valid) continue;
      if (is_space_glyph_name(*name)) overrides[code] = U' ';
      code_valid = code < kCodeCount - 1;
      ++code;
    }
  }
}

std::optional<SingleByteEncoding> parse_encoding(const parser::PdfDoc& doc, const Object& value,
                                                 int depth) {
  const Object& encoding = doc.resolve(value);
  if (const std::string* name = encoding.as_name()) {
    if (*name == "MacRomanEncoding") return SingleByteEncoding{true, {}};
    if (*name == "WinAnsiEncoding") return SingleByteEncoding{false, {}};
    return std::nullopt;
  }
  const model::Dictionary* dict = encoding.as_dict();
  if (dict == nullptr) return std::nullopt;

  SingleByteEncoding result;
  if (const Object* base = dict->find("BaseEncoding");
      base != nullptr && depth < kMaxBaseEncodingDepth) {
    if (auto base_encoding = parse_encoding(doc, *base, depth + 1)) {
      result = std::move(*base_encoding);
    }
  }
  if (const Object* differences = dict->find("Differences")) {
    if (const model::Array* array = doc.resolve(*differences).as_array()) {
      apply_differences(doc, *array, result.code_to_unicode);
    }
  }
  return result;
}

}  // namespace

std::optional<SingleByteEncoding> parse_single_byte_encoding(const parser::PdfDoc& doc,
                                                             const Object& encoding) {
  return parse_encoding(doc, encoding, 0);
}

std::optional<char32_t> decode_single_byte_char(bool mac_roman,
                                                const CodeToUnicodeMap& code_to_unicode,
                                                uint32_t code) {
  if (!code_to_unicode.empty()) {
    if (auto it = code_to_unicode.find(code); it != code_to_unicode.end()) return it->second;
  }
  return table_char(mac_roman ? kMacRomanTable : kWinAnsiTable, code);
}

std::optional<char32_t> win_ansi_char(uint32_t code) { return table_char(kWinAnsiTable, code); }

std::optional<char32_t> mac_roman_char(uint32_t code) { return table_char(kMacRomanTable, code); }

}  // namespace tressa::fonts
