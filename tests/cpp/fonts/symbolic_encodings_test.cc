/*
 * Checks, code by code, which character symbol_char and zapf_dingbats_char give for single-byte
 * codes, including codes that only one of the two maps and codes (0x00, 0x7F, 0xFF and values
 * above 255) where both give nothing.
 */
#include "fonts/symbolic_encodings.h"

#include <gtest/gtest.h>

#include <optional>

namespace tressa::fonts {
namespace {

TEST(SymbolicEncodings, BuiltInCodesOfSymbolAndZapfDingbats) {
  struct Case {
    uint32_t code;
    std::optional<char32_t> symbol;
    std::optional<char32_t> dingbats;
  };
  const Case cases[] = {
      {0x20, U' ', U' '},
      {0x21, U'!', U'\u2701'},
      {0x41, U'\u0391', U'\u2721'},  // Alpha; a10
      {0x61, U'\u03B1', U'\u2741'},
      {0x6E, U'\u03BD', U'\u25A0'},
      {0xA0, U'\u20AC', std::nullopt},
      {0xAC, U'\u2190', U'\u2460'},
      {0xE5, U'\u2211', U'\u27A5'},  // summation; a175
      {0x7F, std::nullopt, std::nullopt},
      {0x00, std::nullopt, std::nullopt},
      {0xFF, std::nullopt, std::nullopt},
      {256, std::nullopt, std::nullopt},
      {0xFFFFFFFF, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The code is streamed so that a failure names its row, since one loop covers every case.
    EXPECT_EQ(symbol_char(c.code), c.symbol) << c.code;
    EXPECT_EQ(zapf_dingbats_char(c.code), c.dingbats) << c.code;
  }
}

}  // namespace
}  // namespace tressa::fonts
