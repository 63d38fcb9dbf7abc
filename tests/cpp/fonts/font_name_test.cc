// What font names say about weight and slant, and the subset tag.
#include "fonts/font_name.h"

#include <gtest/gtest.h>

namespace tressa::fonts {
namespace {

// A subset tag is stripped only when it is six uppercase letters followed by a plus sign; five
// capitals or a lowercase letter leave the name whole, and a bare tag leaves an empty name.
TEST(FontName, SubsetTagIsExactlySixCapitalsAndAPlus) {
  EXPECT_EQ(strip_subset_tag("ABCDEF+Times-Bold"), "Times-Bold");
  EXPECT_EQ(strip_subset_tag("ABCDE+Times"), "ABCDE+Times");
  EXPECT_EQ(strip_subset_tag("ABCDeF+Times"), "ABCDeF+Times");
  EXPECT_EQ(strip_subset_tag("ABCDEF+"), "");
  EXPECT_EQ(strip_subset_tag(""), "");
}

// Style words after a hyphen or comma count, including abbreviations such as Bd, Blk, Medi, It and
// Obl, while Medium and family words like Blackadder or Item do not. Computer Modern names are
// read by the letters after CM, so BX means bold and TI, MI, SL or SSI mean italic, but only when
// digits follow.
TEST(FontName, StyleWordsSayBoldAndItalic) {
  struct Case {
    const char* name;
    bool bold, italic;
  };
  const Case cases[] = {
      {"Helvetica", false, false},
      {"Helvetica-Bold", true, false},
      {"Helvetica-BoldOblique", true, true},
      {"ABCDEF+TimesNewRomanPS-BoldItalicMT", true, true},
      {"Arial,BoldItalic", true, true},
      {"TimesNewRomanBold", true, false},  // no separator: the whole name
      {"Roboto-Black", true, false},
      {"Lato-Heavy", true, false},
      {"MyriadPro-Semibold", true, false},
      {"Roboto-Medium", false, false},
      {"NimbusRomNo9L-Medi", true, false},
      {"NimbusRomNo9L-MediItal", true, true},
      {"HelveticaNeueLTStd-BdCn", true, false},
      {"HelveticaNeueLTStd-Blk", true, false},
      {"MinionPro-It", false, true},
      {"MinionPro-BoldIt", true, true},
      {"Helvetica-LightObl", false, true},
      {"Courier-Oblique", false, true},
      {"Blackadder-Regular", false, false},  // family words are not style words
      {"Bolton-Item", false, false},
      {"CMBX10", true, false},
      {"CMBXTI10", true, true},
      {"CMTI12", false, true},
      {"CMMI10", false, true},
      {"CMSL10", false, true},
      {"CMSSI8", false, true},
      {"CMR10", false, false},
      {"CMSY10", false, false},
      {"CMBXfoo", false, false},
      {"", false, false},
  };
  // Both flags are checked for every name, and the name is streamed into each failure message to
  // show which case failed.
  for (const Case& c : cases) {
    EXPECT_EQ(name_says_bold(c.name), c.bold) << c.name;
    EXPECT_EQ(name_says_italic(c.name), c.italic) << c.name;
  }
}

}  // namespace
}  // namespace tressa::fonts
