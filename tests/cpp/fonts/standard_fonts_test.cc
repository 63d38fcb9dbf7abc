/*
 * Checks font-name normalisation, the matching of names to the Base 14 faces and to their metric
 * twins, and the built-in standard-font metrics. normalize_font_name is tested on its own first.
 * The face matchers must then accept names that differ only in subset tag, punctuation or case.
 * The metric tests compare fixed width rows and family-wide values, and, when URW base35 AFM files
 * are installed, every printable ASCII width. standard_glyph_width is checked last, looked up by
 * code and by the text a glyph decodes to.
 */
#include "fonts/standard_fonts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/font_name.h"

namespace tressa::fonts {
namespace {

using F = Base14Family;
using S = Base14Style;

// A subset tag is dropped only when it is exactly six capitals A to Z with '+' at index 6.
// Otherwise the letters stay and '+' is removed like other punctuation, so "+Times" gives "times"
// and "ABCDEF+" gives an empty string.
TEST(NormalizeFontName, SubsetTagPunctuationAndCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ABCDEF+Times-Bold", "timesbold"},
      {"abcdef+Times-Bold", "abcdeftimesbold"},  // tag must be capitals
      {"ABCDE+Times-Bold", "abcdetimesbold"},    // tag must be six letters
      {"ABCDEFG+Arial", "abcdefgarial"},         // "+" not at position 6
      {"ABC1EF+Arial", "abc1efarial"},           // a digit spoils the tag
      {"AB+CDEF+Arial", "abcdefarial"},          // only the first "+" counts
      {"ABCDEF+Foo+Bar", "foobar"},              // later "+" is punctuation
      {"+Times", "times"},
      {"ABCDEF+", ""},
      {"", ""},
      {"Helvetica Neue_Bold,Italic-9", "helveticaneuebolditalic9"},
      {"Times\tNew.Roman/PS~MT!", "timesnewromanpsmt"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(normalize_font_name(name), expected) << name;
  }
}

TEST(NormalizeFontName, UnicodePropertiesAndFullLowerCase) {
  // Characters whose Unicode category is a letter or a number, including Nd, Nl and No, are kept,
  // and everything else is dropped. Lower-casing uses full mappings, so one capital can become two
  // code points, and ill-formed UTF-8 bytes vanish without taking neighbouring ASCII with them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ünïcode-Säns", "ünïcodesäns"},
      {"ΑΒΓ Δέλτα", "αβγδέλτα"},
      {"Шрифт-Жирный", "шрифтжирный"},
      {"明朝-W3", "明朝w3"},
      {"Font\u0663\u096A", "font\u0663\u096A"},        // Arabic-Indic and Devanagari digits (Nd)
      {"Font\u216B", "font\u217B"},                    // Roman numeral twelve (Nl), lower-cased
      {"Font\u00B2\u00BD", "font\u00B2\u00BD"},        // superscript two, one half (No)
      {"A\u2014B\u00B7C\u20AC\u2122\u00A0D", "abcd"},  // dash, dot, euro, trademark, nbsp
      {"e\u0301", "e"},                                // a combining accent is not alphanumeric
      {"\u0130stanbul", "i\u0307stanbul"},             // İ: full mapping, two characters
      {"Stra\u00DFe", "stra\u00DFe"},                  // ß has no lower-case change
      {"STRA\u1E9EE", "stra\u00DFe"},                  // capital sharp s
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C3"},              // final Σ still σ
      {"\uFF34\uFF29\uFF2D\uFF25\uFF33", "\uFF54\uFF49\uFF4D\uFF45\uFF53"},  // fullwidth stays
      {"Ti\xFFmes\xC3", "times"},  // ill-formed UTF-8 bytes are dropped
      {"\xE6\x98"
       "Arial",
       "arial"},  // truncated sequence before ASCII
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(normalize_font_name(name), expected) << name;
  }
}

// Turkish and Lithuanian have their own rules for i and I; a font name must
// normalise the same whatever the process's locale.
TEST(NormalizeFontName, IndependentOfLocale) {
  // Copies the locale name because the string setlocale returns may be overwritten by the next
  // setlocale call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  int tried = 0;
  for (const char* locale : {"tr_TR.UTF-8", "lt_LT.UTF-8"}) {
    // A locale that is not installed is passed over; the test only skips when neither locale
    // exists.
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    ++tried;
    const std::string dotted = normalize_font_name("\u0130I");
    const std::string grave = normalize_font_name("\u00CC");
    // Restores the saved locale straight after the two calls, so only normalize_font_name runs
    // under the test locale and later tests see the original one.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(dotted, "i\u0307i") << locale;
    EXPECT_EQ(grave, "\u00EC") << locale;
  }
  if (tried == 0) GTEST_SKIP() << "neither tr_TR.UTF-8 nor lt_LT.UTF-8 is installed";
}

TEST(CanonicalBase14Spec, MatchesKnownNamesOnly) {
  // Only normalised spellings of standard names and of listed vendor variants match. A family
  // without a listed style, such as Times or TimesNewRoman,Bold, gives no face, and fullwidth
  // letters are not folded to ASCII.
  const std::vector<std::pair<std::string, std::optional<Base14Face>>> cases = {
      {"Helvetica", Base14Face{F::Helvetica, S::Regular}},
      {"Helvetica Neue", Base14Face{F::Helvetica, S::Regular}},
      {"Helvetica-Bold", Base14Face{F::Helvetica, S::Bold}},
      {"HelveticaNeue-Bold", Base14Face{F::Helvetica, S::Bold}},
      {"Helvetica-Oblique", Base14Face{F::Helvetica, S::Italic}},
      {"HelveticaNeue-Italic", Base14Face{F::Helvetica, S::Italic}},
      {"Helvetica,BoldOblique", Base14Face{F::Helvetica, S::BoldItalic}},
      {"HelveticaNeue-BoldItalic", Base14Face{F::Helvetica, S::BoldItalic}},
      {"Courier", Base14Face{F::Courier, S::Regular}},
      {"CourierNewPSMT", Base14Face{F::Courier, S::Regular}},
      {"Courier-Bold", Base14Face{F::Courier, S::Bold}},
      {"CourierNew,Bold", Base14Face{F::Courier, S::Bold}},
      {"Courier-Oblique", Base14Face{F::Courier, S::Italic}},
      {"CourierNewPS-ItalicMT", Base14Face{F::Courier, S::Italic}},
      {"Courier-BoldOblique", Base14Face{F::Courier, S::BoldItalic}},
      {"CourierNewPS-BoldItalicMT", Base14Face{F::Courier, S::BoldItalic}},
      {"Times-Roman", Base14Face{F::Times, S::Regular}},
      {"TimesNewRomanPSMT", Base14Face{F::Times, S::Regular}},
      {"ABCDEF+Times-Bold", Base14Face{F::Times, S::Bold}},
      {"Times-Italic", Base14Face{F::Times, S::Italic}},
      {"TimesNewRomanPS-BoldItalicMT", Base14Face{F::Times, S::BoldItalic}},
      {"Symbol", Base14Face{F::Symbol, S::Regular}},
      {"SymbolMT", Base14Face{F::Symbol, S::Regular}},
      {"ZapfDingbats", Base14Face{F::ZapfDingbats, S::Regular}},
      {"ITC Zapf Dingbats Std", Base14Face{F::ZapfDingbats, S::Regular}},
      {"HELVETICA_BOLD", Base14Face{F::Helvetica, S::Bold}},
      // No family and style: no separate style detection, no prefix or family-only match.
      {"abcdef+Times-Bold", std::nullopt},
      {"ABCDE+Times-Bold", std::nullopt},
      {"TimesNewRoman", std::nullopt},
      {"TimesNewRoman,Bold", std::nullopt},
      {"Times", std::nullopt},
      {"Arial", std::nullopt},
      {"Arial,Bold", std::nullopt},
      {"Helvetica-Narrow", std::nullopt},
      {"Helvetica-BoldItalicX", std::nullopt},
      {"\uFF28elvetica", std::nullopt},  // fullwidth H is not folded to ASCII
      {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(canonical_base14_face(name), expected) << name;
  }
}

// Published Core 14 widths of telling codes: Helvetica, Times-Roman,
// Times-Bold, Times-Italic, Times-BoldItalic.
TEST(Base14Metrics, TellingWidthRows) {
  const std::vector<std::string> fonts = {"Helvetica", "Times-Roman", "Times-Bold", "Times-Italic",
                                          "Times-BoldItalic"};
  // Each row is indexed in the same order as fonts, so widths[f] belongs to fonts[f]; e.g. code 65
  // in Times-Italic expects 611.
  const std::map<int, std::vector<double>> rows = {
      {32, {278, 250, 250, 250, 250}},  {39, {191, 180, 278, 214, 278}},
      {64, {1015, 921, 930, 920, 832}}, {65, {667, 722, 722, 611, 667}},
      {96, {222, 333, 333, 333, 333}},  {97, {556, 444, 500, 500, 500}},
      {109, {833, 778, 833, 722, 778}}, {124, {260, 200, 220, 275, 220}},
      {126, {584, 541, 520, 541, 570}},
  };
  for (size_t f = 0; f < fonts.size(); ++f) {
    const std::optional<Base14Metrics> metrics = base14_metrics(fonts[f]);
    ASSERT_TRUE(metrics.has_value()) << fonts[f];
    // Every table spans 256 codes, so indexing by any byte code stays in range.
    ASSERT_EQ(metrics->widths.size(), 256u);
    for (const auto& [code, widths] : rows) {
      EXPECT_EQ(metrics->widths[code], widths[f]) << fonts[f] << " code " << code;
    }
    // Outside printable ASCII, 32 to 126, these five fonts must report zero width, not their
    // default width.
    for (int code = 0; code < 256; ++code) {
      if (code >= 32 && code <= 126) continue;
      EXPECT_EQ(metrics->widths[code], 0) << fonts[f] << " code " << code;
    }
  }
}

// Each case checks a face's ascent, descent and default width alongside one width. Courier gives
// 600 at codes 0 and 255, Symbol and ZapfDingbats 500 at the ends of the range, while Times-Italic
// code 10 stays 0.
TEST(Base14Metrics, FamilyValues) {
  struct Case {
    std::string name;
    double ascent, descent;
    int64_t default_width;
    int code;
    double width;
  };
  const std::vector<Case> cases = {
      {"Helvetica-Bold", 718, -207, 1000, 65, 667},  // shares the regular table
      {"Helvetica-BoldOblique", 718, -207, 1000, 97, 556},
      {"Courier-Oblique", 629, -157, 600, 0, 600},
      {"Courier-Oblique", 629, -157, 600, 255, 600},
      {"Times-Bold", 683, -217, 500, 65, 722},
      {"Times-Italic", 683, -217, 500, 10, 0},
      {"Times-Italic", 683, -217, 500, 39, 214},
      {"Symbol", 700, -200, 500, 0, 500},
      {"ZapfDingbats", 700, -200, 500, 255, 500},
  };
  for (const Case& c : cases) {
    const std::optional<Base14Metrics> metrics = base14_metrics(c.name);
    ASSERT_TRUE(metrics.has_value()) << c.name;
    EXPECT_EQ(metrics->ascent, c.ascent) << c.name;
    EXPECT_EQ(metrics->descent, c.descent) << c.name;
    EXPECT_EQ(metrics->default_width, c.default_width) << c.name;
    // Widths are given per 1000 units of glyph space, so glyph_scale must be exactly 0.001 for
    // each face.
    EXPECT_EQ(metrics->glyph_scale, 0.001) << c.name;
    ASSERT_EQ(metrics->widths.size(), 256u) << c.name;
    EXPECT_EQ(metrics->widths[c.code], c.width) << c.name << " code " << c.code;
  }
  // Arial and TimesNewRoman,Bold, which canonical_base14_face rejects, must get no metrics either.
  EXPECT_FALSE(base14_metrics("Arial").has_value());
  EXPECT_FALSE(base14_metrics("TimesNewRoman,Bold").has_value());
}

// The metric-compatible URW faces carry the same widths for every printable
// ASCII glyph, which checks the whole generated tables, not only the rows
// above. In those files code 39 is quoteright, so quotesingle is looked up by
// name (as is quoteleft for code 96).
std::optional<std::map<int, double>> read_afm_ascii_widths(const std::string& path) {
  // Reads lines of the form "C code ; WX width ; N name" and keeps each width both by code and by
  // glyph name.
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::map<int, double> by_code;
  std::map<std::string, double> by_name;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string c, semi1, wx, semi2, n, glyph;
    int code;
    double width;
    // Extraction stops at the first field that fails, so lines with fewer than eight fields, or
    // with a non-numeric code or width, are skipped.
    if (!(fields >> c >> code >> semi1 >> wx >> width >> semi2 >> n >> glyph)) continue;
    if (c != "C" || wx != "WX" || n != "N") continue;
    by_name[glyph] = width;
    // Unencoded glyphs carry code -1 in AFM files, so they are kept by name only.
    if (code >= 0) by_code[code] = width;
  }
  // Without both quote glyphs, codes 39 and 96 cannot be filled, so the file counts as missing and
  // the caller skips.
  if (!by_name.count("quotesingle") || !by_name.count("quoteleft")) return std::nullopt;
  by_code[39] = by_name["quotesingle"];
  by_code[96] = by_name["quoteleft"];
  return by_code;
}

TEST(Base14Metrics, WholeTablesAgreeWithMetricCompatibleAfm) {
  // If any listed file is missing or unreadable, the whole test is skipped, even after earlier
  // fonts have passed.
  const std::string dir = "/usr/share/fonts/type1/urw-base35/";
  const std::vector<std::pair<std::string, std::string>> fonts = {
      {"Helvetica", "NimbusSans-Regular.afm"},
      {"Times-Roman", "NimbusRoman-Regular.afm"},
      {"Times-Bold", "NimbusRoman-Bold.afm"},
      {"Times-Italic", "NimbusRoman-Italic.afm"},
      {"Times-BoldItalic", "NimbusRoman-BoldItalic.afm"},
  };
  for (const auto& [name, file] : fonts) {
    const auto afm = read_afm_ascii_widths(dir + file);
    if (!afm) GTEST_SKIP() << "metric files not installed: " << dir + file;
    const std::optional<Base14Metrics> metrics = base14_metrics(name);
    ASSERT_TRUE(metrics.has_value());
    for (int code = 32; code <= 126; ++code) {
      // ASSERT stops before afm->at, which would throw std::out_of_range for a code the file
      // lacks.
      ASSERT_TRUE(afm->count(code)) << file << " code " << code;
      EXPECT_EQ(metrics->widths[code], afm->at(code)) << name << " code " << code;
    }
  }
}

TEST(MetricCompatibleSpec, CommonNamesOfMetricTwins) {
  // Metric twins map to the standard face with matching widths, and standard names are still
  // accepted. Narrow, black, Unicode and condensed variants and unrelated families give nothing.
  const std::vector<std::pair<std::string, std::optional<Base14Face>>> cases = {
      {"Helvetica-Bold", Base14Face{F::Helvetica, S::Bold}},  // the standard names first
      {"Arial", Base14Face{F::Helvetica, S::Regular}},
      {"ArialMT", Base14Face{F::Helvetica, S::Regular}},
      {"Arial,Bold", Base14Face{F::Helvetica, S::Bold}},
      {"Arial-BoldMT", Base14Face{F::Helvetica, S::Bold}},
      {"ABCDEF+Arial-BoldItalicMT", Base14Face{F::Helvetica, S::BoldItalic}},
      {"Arial-ItalicMT", Base14Face{F::Helvetica, S::Italic}},
      {"TimesNewRoman", Base14Face{F::Times, S::Regular}},
      {"TimesNewRoman,BoldItalic", Base14Face{F::Times, S::BoldItalic}},
      {"TimesNewRomanPS-ItalicMT", Base14Face{F::Times, S::Italic}},
      {"Times", Base14Face{F::Times, S::Regular}},
      {"CourierNew,Bold", Base14Face{F::Courier, S::Bold}},
      {"CourierNewPSMT", Base14Face{F::Courier, S::Regular}},
      {"ArialNarrow", std::nullopt},  // narrower than Helvetica
      {"Arial Black", std::nullopt},
      {"ArialUnicodeMS", std::nullopt},
      {"HelveticaCondensed", std::nullopt},
      {"Verdana", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(metric_compatible_face(name), expected) << name;
}

TEST(StandardGlyphWidth, CodesAndCharacters) {
  struct Case {
    const char* what;
    Base14Face face;
    uint32_t code;
    std::u32string text;
    std::optional<double> width;
  };
  // Inside printable ASCII the width comes from the table by code, whatever the text. Beyond it,
  // Times and Helvetica go by the text: é gives 444 in Times and 556 in Helvetica-Bold. An unknown
  // character or two characters give nothing. Courier gives 600 for code 1 with text but nothing
  // with empty text. Symbol and ZapfDingbats resolve 0x61 and 0x34, but an empty Symbol code gives
  // nothing.
  const std::vector<Case> cases = {
      {"ASCII table by code", {F::Times, S::Regular}, 'A', U"A", 722},
      {"ASCII table whatever the text", {F::Helvetica, S::Bold}, 96, U"`", 222},
      {"beyond ASCII by character", {F::Times, S::Regular}, 0xE9, U"\u00E9", 444},
      {"bold glyphs of Helvetica-Bold", {F::Helvetica, S::Bold}, 0xE9, U"\u00E9", 556},
      {"a glyph only the URW faces have", {F::Helvetica, S::Regular}, 0x80, U"\u20AC", 556},
      {"no glyph for the character", {F::Times, S::Italic}, 0xB0, U"\u4E00", std::nullopt},
      {"several characters", {F::Times, S::Regular}, 0xB0, U"fi", std::nullopt},
      {"Courier: any code with text", {F::Courier, S::Bold}, 0x01, U"x", 600},
      {"Courier: a code without text", {F::Courier, S::Bold}, 0x01, U"", std::nullopt},
      {"Symbol by code", {F::Symbol, S::Regular}, 0x61, U"\u03B1", 631},
      {"ZapfDingbats by code", {F::ZapfDingbats, S::Regular}, 0x34, U"\u2714", 846},
      {"an empty Symbol code", {F::Symbol, S::Regular}, 0x01, U"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(standard_glyph_width(c.face, c.code, c.text), c.width) << c.what;
  }
}

}  // namespace
}  // namespace tressa::fonts
