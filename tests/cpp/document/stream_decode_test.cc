#include "document/stream_decode.h"

#include <gtest/gtest.h>

#include "testing/pdf_writer.h"

namespace tressa::document {
namespace {

using model::Object;
namespace obj = testing::obj;

TEST(ResolveChain, FollowsUpToEightReferences) {
  parser::PdfDoc doc;
  for (uint32_t n = 1; n <= 9; ++n) doc.objects[{n, 0}] = obj::ref(n + 1);
  doc.objects[{10, 0}] = obj::num(10);
  doc.objects[{5, 1}] = obj::ref(5, 1);
  EXPECT_EQ(resolve_object_reference_chain(doc, obj::ref(3)), obj::num(10));  // 8 steps
  EXPECT_EQ(resolve_object_reference_chain(doc, obj::ref(2)), obj::ref(10));  // still a reference
  // A self-reference stops at the second step with the stored reference.
  const Object& stored = doc.objects.at({5, 1});
  EXPECT_EQ(&resolve_object_reference_chain(doc, obj::ref(5, 1)), &stored);
  // A missing target or a non-reference gives the argument itself.
  Object missing = obj::ref(99);
  EXPECT_EQ(&resolve_object_reference_chain(doc, missing), &missing);
}

TEST(DecodeStream, Filters) {
  const std::string text = "BT (Hello) Tj ET";
  const std::string packed = testing::deflate(text);
  parser::PdfDoc doc;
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
  const Case cases[] = {
      {"no filter", obj::stream(text), text},
      {"flate", with_filter(packed, obj::name("FlateDecode")), text},
      {"flate then ascii85: only inflated",
       with_filter(packed, obj::array({obj::name("FlateDecode"), obj::name("ASCII85Decode")})),
       text},
      {"dct stays as stored", with_filter("\xFF\xD8\xFF", obj::name("DCTDecode")), "\xFF\xD8\xFF"},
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
  EXPECT_EQ(cache.entries.size(), 1u);
  // A failing reference is not cached and is tried again.
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(2)), nullptr);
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
  EXPECT_FALSE(cache.entries.at({1, 0}).complete);
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1), 50), prefix);  // long enough
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1), 100), prefix);
  const DecodedBytes whole = cache.decode_stream(doc, obj::ref(1));
  EXPECT_EQ(*whole, text);
  EXPECT_TRUE(cache.entries.at({1, 0}).complete);
  EXPECT_EQ(*prefix, text.substr(0, 100));  // still valid for its holder
  // The whole data serves every later request, however long.
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1), 10), whole);
  EXPECT_EQ(cache.decode_stream(doc, obj::ref(1), text.size() * 2), whole);
}

}  // namespace
}  // namespace tressa::document
