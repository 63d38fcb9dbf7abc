// SASLprep: the examples of RFC 4013 section 3 and the stringprep steps
// around them.
#include "pdf_crypto/saslprep.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/utf8.h"

namespace tressa::pdf_crypto {
namespace {

// One saslprep input with its expected output; name labels the case in failure messages.
struct Case {
  const char* name;
  std::u32string given;
  std::optional<std::u32string> prepared;  // nothing: refused
};

// Presence is asserted first, so a refused-versus-accepted mismatch stops before an empty optional
// is dereferenced.
void check(const Case& c) {
  const std::optional<std::u32string> got = saslprep(c.given);
  ASSERT_EQ(got.has_value(), c.prepared.has_value()) << c.name;
  if (got) {
    // Both sides are converted to UTF-8 so that gtest prints readable text instead of code point
    // arrays.
    EXPECT_EQ(base::to_utf8(*got), base::to_utf8(*c.prepared)) << c.name;
  }
}

TEST(Saslprep, ExamplesOfRfc4013) {
  const Case cases[] = {
      {"soft hyphen mapped to nothing", U"I\u00ADX", U"IX"},
      {"no transformation", U"user", U"user"},
      {"case preserved", U"USER", U"USER"},
      {"output is NFKC", U"\u00AA", U"a"},
      {"output is NFKC", U"\u2168", U"IX"},
      {"prohibited character", U"\u0007", std::nullopt},
      {"bidirectional check", U"\u06271", std::nullopt},
  };
  for (const Case& c : cases) check(c);
}

TEST(Saslprep, MappingNormalizationProhibitionAndBidi) {
  // The cases show the following rules. Zero width space maps to a space. Normalization follows
  // Unicode 3.2, so a character that version lacks stays unchanged and blocks composition across
  // it. A string containing right-to-left characters must begin and end with one and may contain
  // no left-to-right character. An unassigned code point counts as left-to-right except in the
  // Hebrew block.
  const Case cases[] = {
      {"ideographic space to space", U"a\u3000b", U"a b"},
      {"zero width space to space, not nothing", U"a\u200Bb", U"a b"},
      {"zero width joiner to nothing", U"a\u200Db", U"ab"},
      {"composition", U"cafe\u0301", U"caf\u00E9"},
      {"Unicode 3.2 decomposition of a corrected character", U"\U0002F868", U"\U0002136A"},
      {"a character Unicode 3.2 lacks is not normalized", U"\u1D2C", U"\u1D2C"},
      {"and splits normalization", U"a\u1DC0\u0301", U"a\u1DC0\u0301"},
      {"private use", U"a\uE000", std::nullopt},
      {"noncharacter", U"\uFDD0", std::nullopt},
      {"replacement character", U"\uFFFD", std::nullopt},
      {"left-to-right mark", U"a\u200E", std::nullopt},
      {"tag", U"\U000E0001", std::nullopt},
      {"surrogate code point", std::u32string(1, 0xD800), std::nullopt},
      {"right-to-left only", U"\u0627\u0628", U"\u0627\u0628"},
      {"right-to-left around a number", U"\u0627\u0661\u0628", U"\u0627\u0661\u0628"},
      {"left-to-right inside right-to-left", U"\u0627a\u0628", std::nullopt},
      {"right-to-left not at the end", U"\u05D0\u0661", std::nullopt},
      {"unassigned is left-to-right", U"\u0627\u0378\u0628", std::nullopt},
      {"unassigned in the Hebrew block is right-to-left", U"\u05D0\u05FF", U"\u05D0\u05FF"},
      {"empty", U"", U""},
  };
  for (const Case& c : cases) check(c);
}

// saslprep_utf8 decodes, prepares and re-encodes. It gives nothing for bytes that are not UTF-8,
// for an encoded surrogate, and for an embedded NUL.
TEST(Saslprep, Utf8) {
  EXPECT_EQ(saslprep_utf8("pass\u00ADword"), "password");
  EXPECT_EQ(saslprep_utf8("\xFF\xFEpw"), std::nullopt);      // not UTF-8
  EXPECT_EQ(saslprep_utf8("\xED\xA0\x80pw"), std::nullopt);  // an encoded surrogate
  // The length-3 constructor keeps the NUL byte, which a plain C string literal would end at.
  EXPECT_EQ(saslprep_utf8(std::string("a\0b", 3)), std::nullopt);
  EXPECT_EQ(saslprep_utf8(""), "");
}

}  // namespace
}  // namespace tressa::pdf_crypto
