/*
 * Tests the decoding of stream data through its Filter entry and the cache of decoded streams.
 * decode_stream follows one reference to the stream, undoes the filters in order and leaves DCT
 * image data as stored. A byte limit cuts the output to a prefix, and cut or oversized input keeps
 * what was decoded before it stopped. DecodedStreamCache keeps one shared buffer per referenced
 * object and answers shorter requests from a cached prefix.
 */
#include "document/stream_decode.h"

#include <gtest/gtest.h>

#include <thread>
#include <variant>
#include <vector>

#include "parser/decode_budget.h"
#include "parser/parser.h"
#include "testing/filter_encoders.h"
#include "testing/hostile_documents.h"
#include "testing/pdf_writer.h"

namespace tressa::document {
namespace {

using model::Object;
namespace obj = testing::obj;

TEST(DecodeStream, ThroughTheFilterChain) {
  const std::string text = "BT (Hello) Tj ET";
  const std::string packed = testing::deflate(text);
  parser::PdfDoc doc;
  // Objects 1 and 2 form a chain to the name FlateDecode. A filter value follows it through both
  // references, but a stream asked for as ref(1) gives no result, because its one level reaches
  // another reference.
  doc.objects[{1, 0}] = obj::ref(2);
  doc.objects[{2, 0}] = obj::name("FlateDecode");
  struct Case {
    const char* what;
    Object stream;
    std::optional<std::string> decoded;
  };
  auto with_filter = [](std::string data, Object filter) {
    return obj::stream(std::move(data), obj::dictionary({{"Filter", std::move(filter)}}));
  };
  // An empty filter array, or a filter that is not a name, leaves the data as stored; a value that
  // is not a stream gives no result.
  const Case cases[] = {
      {"no filter", obj::stream(text), text},
      {"flate", with_filter(packed, obj::name("FlateDecode")), text},
      {"ascii85 then flate",
       with_filter(testing::ascii85_encode(packed),
                   obj::array({obj::name("ASCII85Decode"), obj::name("FlateDecode")})),
       text},
      {"dct stays as stored", with_filter("\xFF\xD8\xFF", obj::name("DCTDecode")), "\xFF\xD8\xFF"},
      {"flate before dct is undone",
       with_filter(testing::deflate("\xFF\xD8\xFF"),
                   obj::array({obj::name("FlateDecode"), obj::name("DCTDecode")})),
       "\xFF\xD8\xFF"},
      {"reference to a reference to the name", with_filter(packed, obj::ref(1)), text},
      {"array element through references", with_filter(packed, obj::array({obj::ref(1)})), text},
      {"empty array", with_filter(packed, obj::array({})), packed},
      {"not a name", with_filter(packed, obj::num(1)), packed},
      {"not a stream", obj::dict({}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_stream(doc, c.stream), c.decoded) << c.what;
  }
  doc.objects[{3, 0}] = with_filter(packed, obj::name("FlateDecode"));
  EXPECT_EQ(decode_stream(doc, obj::ref(3)), text);
  EXPECT_EQ(decode_stream(doc, obj::ref(1)), std::nullopt);   // one level: a reference
  EXPECT_EQ(decode_stream(doc, obj::ref(42)), std::nullopt);  // missing
}

TEST(DecodeStream, TruncatedFlateGivesWhatInflatedBeforeTheCut) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + " 0 Td (x) Tj\n";
  std::string packed = testing::deflate(text);
  parser::PdfDoc doc;
  Object stream = obj::stream(packed.substr(0, packed.size() / 2),
                              obj::dictionary({{"Filter", obj::name("FlateDecode")}}));
  std::optional<std::string> decoded = decode_stream(doc, stream);
  ASSERT_TRUE(decoded);
  // Half the compressed data must give more than a quarter of the text, less than all of it, and
  // an exact prefix: a cut stream yields its decoded start instead of failing.
  EXPECT_GT(decoded->size(), text.size() / 4);
  EXPECT_LT(decoded->size(), text.size());
  EXPECT_EQ(*decoded, text.substr(0, decoded->size()));
}

TEST(DecodeStream, StopsAtTheLimit) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + " 0 Td (x) Tj\n";
  parser::PdfDoc doc;
  const Object packed =
      obj::stream(testing::deflate(text), obj::dictionary({{"Filter", obj::name("FlateDecode")}}));
  const Object stored = obj::stream(text);
  for (const Object* stream : {&packed, &stored}) {
    // The limit holds alike for inflated and for unfiltered data. A limit of 0 gives an empty
    // string, not no result, and one past the size gives the whole text.
    EXPECT_EQ(decode_stream(doc, *stream, 1000), text.substr(0, 1000));
    EXPECT_EQ(decode_stream(doc, *stream, 0), "");
    EXPECT_EQ(decode_stream(doc, *stream, text.size() + 1), text);
  }
}

TEST(DecodedStreamCache, CachesOnlyReferencedStreams) {
  parser::PdfDoc doc;
  doc.objects[{1, 0}] = obj::stream("first");
  DecodedStreamCache cache;
  const DecodedBytes first = cache.decode_stream(doc, obj::ref(1));
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "first");
  // Decoded once: a later change of the document is not seen, and a hit
  // hands out the cached buffer itself.
  doc.objects[{1, 0}] = obj::stream("second");
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1)), first);
  // Direct streams are decoded every time and never cached.
  EXPECT_EQ(*cache.decode_stream(doc, obj::stream("direct")), "direct");
  // A failing reference is not cached and is tried again.
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(2)), nullptr);
  // The failure left no entry, so the later call sees the object added after it.
  EXPECT_EQ(cache.find({2, 0}), nullptr);
  doc.objects[{2, 0}] = obj::stream("late");
  EXPECT_EQ(*cache.decode_stream(doc, obj::ref(2)), "late");
}

TEST(DecodedStreamCache, APrefixServesShorterRequestsAndIsDecodedAgainForLongerOnes) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + " 0 Td (x) Tj\n";
  parser::PdfDoc doc;
  doc.objects[{1, 0}] =
      obj::stream(testing::deflate(text), obj::dictionary({{"Filter", obj::name("FlateDecode")}}));
  DecodedStreamCache cache;
  const DecodedBytes prefix = cache.decode_stream(doc, obj::ref(1), 100);
  EXPECT_EQ(*prefix, text.substr(0, 100));
  // The cache holds the 100-byte prefix for object 1 until a longer request comes.
  EXPECT_EQ(cache.find({1, 0}), prefix);
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1), 50), prefix);  // long enough
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1), 100), prefix);
  // A request without a limit decodes again and replaces the entry, yet the old prefix buffer
  // stays alive for whoever holds it.
  const DecodedBytes whole = cache.decode_stream(doc, obj::ref(1));
  EXPECT_EQ(*whole, text);
  EXPECT_EQ(*prefix, text.substr(0, 100));  // still valid for its holder
  // The whole data serves every later request, however long.
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1), 10), whole);
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1), text.size() * 2), whole);
}

constexpr size_t kMiB = size_t{1} << 20;

TEST(DecodeStream, ABombStopsAtItsShareOfTheDecodingBudget) {
  // One Flate stream of 256 MiB of zeros in a file of about 300 KB: its data
  // decodes to its cap, far below the inflation cap.
  testing::PdfWriter writer;
  const uint32_t bomb =
      writer.add(obj::stream(testing::deflate_repeated({{std::string_view("\0", 1), 256 * kMiB}}),
                             obj::dictionary({{"Filter", obj::name("FlateDecode")}})));
  const std::string pdf = writer.finish(obj::dictionary({}));
  parser::ParseResult parsed = parser::Parser(pdf).parse_with_password(std::nullopt);
  const parser::PdfDoc& doc = std::get<parser::PdfDoc>(parsed);
  EXPECT_EQ(doc.source.file_bytes, pdf.size());
  EXPECT_EQ(doc.source.stream_count, 1u);
  const model::Stream* stream = doc.find({bomb, 0})->as_stream();
  // The cap is computed from the parse's source record, whose file size and stream count are
  // checked above, and from the stream's compressed length.
  const size_t cap = parser::stream_decode_cap(doc.source, stream->data.size());
  EXPECT_LT(cap, 256 * kMiB);
  const std::optional<filters::DecodedData> decoded = decode_stream_data(doc, obj::ref(bomb));
  ASSERT_TRUE(decoded);
  // Output stops at exactly the cap and is marked incomplete instead of failing.
  EXPECT_EQ(decoded->bytes.size(), cap);
  EXPECT_FALSE(decoded->complete);
}

TEST(DecodedStreamCache, ThreadsShareOneDecoding) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + " 0 Td (x) Tj\n";
  parser::PdfDoc doc;
  doc.objects[{1, 0}] =
      obj::stream(testing::deflate(text), obj::dictionary({{"Filter", obj::name("FlateDecode")}}));
  DecodedStreamCache cache;
  std::vector<DecodedBytes> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // Eight threads ask for the same reference at once, and each must get back the same buffer as
    // the first.
    threads.emplace_back([&, i] { seen[i] = cache.decode_stream(doc, obj::ref(1)); });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_TRUE(seen[0]);
  EXPECT_EQ(*seen[0], text);
  for (const DecodedBytes& bytes : seen) EXPECT_EQ(bytes, seen[0]);
}

}  // namespace
}  // namespace tressa::document
