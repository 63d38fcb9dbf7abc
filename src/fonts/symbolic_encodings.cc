// Code -> Unicode for the built-in encodings of Symbol and ZapfDingbats.
#include "fonts/symbolic_encodings.h"

#include <array>

#include "fonts/glyph_list_tables.h"

namespace tressa::fonts {
namespace {

std::optional<char32_t> table_char(const std::array<uint16_t, 256>& table, uint32_t code) {
  if (code >= table.size() || table[code] == 0) return std::nullopt;
  return table[code];
}

}  // namespace

std::optional<char32_t> symbol_char(uint32_t code) {
  return table_char(glyph_list_tables::kSymbolEncoding, code);
}

std::optional<char32_t> zapf_dingbats_char(uint32_t code) {
  return table_char(glyph_list_tables::kZapfDingbatsEncoding, code);
}

}  // namespace tressa::fonts
