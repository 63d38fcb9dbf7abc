/*
 * Tests for the mapping from PDF filter names to FilterKind, and for decode_filter_chain. That
 * function runs FilterSteps in order over stored bytes, undoes an optional predictor after Flate,
 * LZW or Brotli, cuts the final output at a limit, and caps every stage. Each case's input comes
 * from the test encoders applied in the reverse order of its steps. DecodedData reports the bytes
 * and whether they are whole.
 */
#include "filters/filter_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/flate.h"
#include "testing/filter_encoders.h"
#include "testing/pdf_writer.h"

namespace tressa::filters {
namespace {

using testing::ascii85_encode;
using testing::ascii_hex_encode;
using testing::brotli_encode;
using testing::deflate;
using testing::lzw_encode;
using testing::png_encode;
using testing::run_length_encode;
using testing::tiff_encode;

// Gives a step with no predictor parameters and the third field, early_change, set to true.
// lzw_late turns that field off.
FilterStep step(FilterKind kind) { return FilterStep{kind, {}, true}; }

TEST(FilterKind, AbbreviationsAndExactNames) {
  const std::pair<const char*, FilterKind> cases[] = {
      {"Fl", FilterKind::Flate},
      {"AHx", FilterKind::AsciiHex},
      {"A85", FilterKind::Ascii85},
      {"LZW", FilterKind::Lzw},
      {"RL", FilterKind::RunLength},
      {"DCT", FilterKind::Image},
      {"CCF", FilterKind::Image},
      {"JBIG2Decode", FilterKind::Image},
      {"flatedecode", FilterKind::Unknown},
      {"", FilterKind::Unknown},
  };
  // Abbreviations map to their filters, and image codecs all map to Image. Names are matched
  // case-sensitively, so "flatedecode" and the empty name are Unknown.
  for (const auto& [name, kind] : cases) EXPECT_EQ(filter_kind(name), kind) << name;
}

TEST(DecodeFilterChain, EveryFilterAloneAndInChains) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "BT /F1 12 Tf (line " + std::to_string(i) + ") Tj ET\n";
  struct Case {
    const char* what;
    std::string data;
    std::vector<FilterStep> steps;
    std::string decoded;
  };
  FilterStep lzw_late = step(FilterKind::Lzw);
  lzw_late.early_change = false;
  // In "hex, run length, flate" the text is deflated first and hex-encoded last, so hex is decoded
  // first. Crypt steps pass data through unchanged. An Image or Unknown step ends decoding,
  // returns the bytes from the stages before it, and still reports the result as complete.
  const Case cases[] = {
      {"no filter", text, {}, text},
      {"hex", ascii_hex_encode(text), {step(FilterKind::AsciiHex)}, text},
      {"ascii85", ascii85_encode(text), {step(FilterKind::Ascii85)}, text},
      {"lzw", lzw_encode(text, true), {step(FilterKind::Lzw)}, text},
      {"lzw without early change", lzw_encode(text, false), {lzw_late}, text},
      {"flate", deflate(text), {step(FilterKind::Flate)}, text},
      {"run length", run_length_encode(text), {step(FilterKind::RunLength)}, text},
      {"brotli", brotli_encode(text), {step(FilterKind::Brotli)}, text},
      {"ascii85 then lzw",
       ascii85_encode(lzw_encode(text, true)),
       {step(FilterKind::Ascii85), step(FilterKind::Lzw)},
       text},
      {"hex, run length, flate",
       ascii_hex_encode(run_length_encode(deflate(text))),
       {step(FilterKind::AsciiHex), step(FilterKind::RunLength), step(FilterKind::Flate)},
       text},
      {"crypt does nothing",
       deflate(text),
       {step(FilterKind::Crypt), step(FilterKind::Flate), step(FilterKind::Crypt)},
       text},
      {"an image filter first keeps the stored data",
       "\xFF\xD8\xFF",
       {step(FilterKind::Image)},
       "\xFF\xD8\xFF"},
      {"an unknown filter first keeps the stored data", text, {step(FilterKind::Unknown)}, text},
      {"decoding stops at an image filter",
       ascii85_encode(deflate("JPEG")),
       {step(FilterKind::Ascii85), step(FilterKind::Flate), step(FilterKind::Image),
        step(FilterKind::Flate)},
       "JPEG"},
      {"and at an unknown one",
       deflate(ascii_hex_encode("x")),
       {step(FilterKind::Flate), step(FilterKind::Unknown), step(FilterKind::AsciiHex)},
       ascii_hex_encode("x")},
  };
  for (const Case& c : cases) {
    // A SIZE_MAX limit and the default cap cut nothing, so every case must be complete.
    const DecodedData decoded = decode_filter_chain(c.data, c.steps, SIZE_MAX, kMaxInflatedSize);
    EXPECT_EQ(decoded.bytes, c.decoded) << c.what;
    EXPECT_TRUE(decoded.complete) << c.what;
  }
}

TEST(DecodeFilterChain, PredictorsAfterFlateLzwAndBrotli) {
  // Rows of five bytes, like a cross-reference stream with /W [1 2 2].
  std::string rows;
  for (int i = 0; i < 200; ++i) {
    rows += std::string{1, static_cast<char>(i >> 8), static_cast<char>(i), 0,
                        static_cast<char>(i % 7)};
  }
  const PredictorParams png{12, 1, 8, 5};
  const std::string filtered = png_encode(rows, png, 2);
  struct Case {
    const char* what;
    std::string data;
    FilterKind kind;
  };
  const Case cases[] = {
      {"flate", deflate(filtered), FilterKind::Flate},
      {"lzw", lzw_encode(filtered, true), FilterKind::Lzw},
      {"brotli", brotli_encode(filtered), FilterKind::Brotli},
  };
  // Flate, LZW and Brotli each undo the PNG row filtering back to the plain rows.
  for (const Case& c : cases) {
    const FilterStep with_predictor{c.kind, png, true};
    EXPECT_EQ(decode_filter_chain(c.data, {&with_predictor, 1}, SIZE_MAX, kMaxInflatedSize).bytes,
              rows)
        << c.what;
  }
  // Other filters take no predictor.
  const FilterStep hex_with_predictor{FilterKind::AsciiHex, png, true};
  // AsciiHex ignores the predictor it is given and returns the still-filtered bytes.
  EXPECT_EQ(decode_filter_chain(ascii_hex_encode(filtered), {&hex_with_predictor, 1}, SIZE_MAX,
                                kMaxInflatedSize)
                .bytes,
            filtered);
}

TEST(DecodeFilterChain, LimitAndCap) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + " 0 Td\n";
  const std::string packed = deflate(text);
  const std::vector<FilterStep> flate = {step(FilterKind::Flate)};
  // The limit cuts the result and marks it incomplete; at or past the
  // decoded size it is all there.
  for (size_t limit : {size_t{0}, size_t{1}, size_t{1000}, text.size() - 1}) {
    // For each limit the output is the first `limit` bytes of the text and is marked incomplete,
    // even at one byte short of the whole.
    const DecodedData decoded = decode_filter_chain(packed, flate, limit, kMaxInflatedSize);
    EXPECT_EQ(decoded.bytes, text.substr(0, limit)) << limit;
    EXPECT_FALSE(decoded.complete) << limit;
  }
  EXPECT_TRUE(decode_filter_chain(packed, flate, text.size() + 1, kMaxInflatedSize).complete);
  // The cap bounds every stage: an intermediate stage cut at its cap leaves
  // the result incomplete, whatever the limit.
  const std::string hex = ascii_hex_encode(text);
  const std::vector<FilterStep> flate_then_hex = {step(FilterKind::Flate),
                                                  step(FilterKind::AsciiHex)};
  // A cap of 1000 on the Flate stage keeps 1000 hex digits, which decode to 500 bytes. The result
  // is therefore the text's first 500 bytes, and it is incomplete.
  const DecodedData capped = decode_filter_chain(deflate(hex), flate_then_hex, SIZE_MAX, 1000);
  EXPECT_EQ(capped.bytes, text.substr(0, 500));
  EXPECT_FALSE(capped.complete);
  // Intermediate stages are not cut at the limit: the prefix asked for is
  // whole, though the hex stage is twice as long.
  const DecodedData prefix =
      decode_filter_chain(deflate(hex), flate_then_hex, 1000, kMaxInflatedSize);
  EXPECT_EQ(prefix.bytes, text.substr(0, 1000));
  // Stored data is cut at the limit too.
  EXPECT_EQ(decode_filter_chain(text, {}, 10, kMaxInflatedSize).bytes, text.substr(0, 10));
  EXPECT_FALSE(decode_filter_chain(text, {}, 10, kMaxInflatedSize).complete);
}

TEST(DecodeFilterChain, APredictedPrefixNeedsWholeRowsOfInput) {
  std::string rows;
  for (int i = 0; i < 1000; ++i) rows.push_back(static_cast<char>(i * 7));
  const PredictorParams png{15, 1, 8, 10};
  const FilterStep flate{FilterKind::Flate, png, true};
  const std::string packed = deflate(png_encode(rows, png, 0));
  // Each row of 10 bytes takes 11 filtered bytes: a prefix of 25 bytes
  // needs three rows, and comes out whole.
  for (size_t limit : {size_t{1}, size_t{10}, size_t{25}, size_t{999}}) {
    const DecodedData decoded = decode_filter_chain(packed, {&flate, 1}, limit, kMaxInflatedSize);
    EXPECT_EQ(decoded.bytes, rows.substr(0, limit)) << limit;
    EXPECT_FALSE(decoded.complete) << limit;
  }
  // All of it only once the last row's input fits under the stage's cap.
  EXPECT_TRUE(decode_filter_chain(packed, {&flate, 1}, 1001, kMaxInflatedSize).complete);

  // TIFF differences of 16-bit samples: a prefix that ends inside a sample
  // needs its second byte to come out right.
  const PredictorParams tiff{2, 3, 16, 6};
  const FilterStep tiff_flate{FilterKind::Flate, tiff, true};
  const std::string tiff_packed = deflate(tiff_encode(rows, tiff));
  // Limits 1, 31 and 37 end inside a two-byte sample, and 36 ends on a sample boundary. Each must
  // still match the original rows.
  for (size_t limit : {size_t{1}, size_t{31}, size_t{36}, size_t{37}, size_t{999}}) {
    EXPECT_EQ(decode_filter_chain(tiff_packed, {&tiff_flate, 1}, limit, kMaxInflatedSize).bytes,
              rows.substr(0, limit))
        << limit;
  }
}

// "Z" is hex-encoded kMaxFilterChain + 4 times with one hex step per layer. Only kMaxFilterChain
// steps run, so four encodings remain.
TEST(DecodeFilterChain, ChainsLongerThanTheLimitStopThere) {
  std::string data = "Z";
  std::vector<FilterStep> steps;
  for (size_t i = 0; i < kMaxFilterChain + 4; ++i) {
    data = ascii_hex_encode(data);
    steps.push_back(step(FilterKind::AsciiHex));
  }
  // Four layers of hex are left undone.
  std::string four_left = "Z";
  for (int i = 0; i < 4; ++i) four_left = ascii_hex_encode(four_left);
  EXPECT_EQ(decode_filter_chain(data, steps, SIZE_MAX, kMaxInflatedSize).bytes, four_left);
}

}  // namespace
}  // namespace tressa::filters
