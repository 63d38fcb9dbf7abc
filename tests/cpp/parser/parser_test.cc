#include "parser/parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "parser/object_header_scan.h"
#include "parser/object_streams.h"
#include "testing/filter_encoders.h"
#include "testing/hostile_documents.h"
#include "testing/pdf_writer.h"

namespace tressa::parser {
namespace {

using model::Object;
using model::ObjectId;
namespace obj = testing::obj;
using testing::PdfWriter;
using testing::XrefKind;

PdfDoc parse(std::string_view bytes, std::optional<std::string_view> password = std::nullopt) {
  ParseResult result = Parser(bytes).parse_with_password(password);
  EXPECT_TRUE(std::holds_alternative<PdfDoc>(result));
  if (auto* doc = std::get_if<PdfDoc>(&result)) return std::move(*doc);
  return {};
}

// The object parsed from `text` by one parse_object call.
std::optional<Object> parse_one(std::string_view text, const ObjectMap& objects = {}) {
  Parser parser(text);
  return parser.parse_object(objects);
}

const Object& object_at(const PdfDoc& doc, uint32_t number, uint16_t generation = 0) {
  static const Object missing(model::Name{"<missing>"});
  const Object* found = doc.find({number, generation});
  return found ? *found : missing;
}

const std::string& stream_data(const PdfDoc& doc, uint32_t number) {
  static const std::string none = "<not a stream>";
  const auto* stream = object_at(doc, number).as_stream();
  return stream ? stream->data : none;
}

TEST(ParseObject, Values) {
  struct Case {
    std::string text;
    Object expected;
  };
  const Case cases[] = {
      {"null", Object()},
      {"true", Object(true)},
      {"-2.5", Object(-2.5)},
      {"42", Object(int64_t{42})},
      {"(a\\)b)", obj::str("a)b")},
      {"<4142>", obj::str("AB")},
      {"/Name#20x", obj::name("Name x")},
      {"12 0 R", obj::ref(12)},
      {"4294967297 65537 R", obj::ref(1, 1)},  // low bits of number and generation
      {"[1 2 R 3 4]", obj::array({obj::ref(1, 2), obj::num(3), obj::num(4)})},
      {"[1 endobj 2 3]", obj::array({obj::num(1), obj::num(3)})},  // a stray keyword costs two
      {"[1 [2] (x)]", obj::array({obj::num(1), obj::array({obj::num(2)}), obj::str("x")})},
      {"<< /A 1 /A 2 >>", obj::dict({{"A", obj::num(2)}})},  // the later key wins
      {"<< /A 1 /B >>", obj::dict({{"A", obj::num(1)}})},
      {"<< /A 1 2 /C 3 >>", obj::dict({{"A", obj::num(1)}})},  // a non-name key ends it
      {"<< /A [1 2", obj::dict({{"A", obj::array({obj::num(1), obj::num(2)})}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_one(c.text), std::optional<Object>(c.expected)) << c.text;
  }
  for (std::string_view nothing : {"", "]", ">>", "endobj", "R"}) {
    EXPECT_EQ(parse_one(nothing), std::nullopt) << nothing;
  }
}

TEST(ParseObject, IntegerLookaheadStaysForTheNextObject) {
  Parser parser("1 2 /X");
  EXPECT_EQ(parser.parse_object({}), Object(int64_t{1}));
  EXPECT_EQ(parser.parse_object({}), Object(int64_t{2}));
  EXPECT_EQ(parser.parse_object({}), obj::name("X"));
  EXPECT_EQ(parser.parse_object({}), std::nullopt);
}

TEST(ParseObject, NestingWithinTheLimitIsKept) {
  std::string text;
  for (int i = 0; i < kMaxNestingDepth; ++i) text += "[";
  text += "7";
  for (int i = 0; i < kMaxNestingDepth; ++i) text += "]";
  std::optional<Object> parsed = parse_one(text);
  ASSERT_TRUE(parsed);
  const Object* inner = &*parsed;
  for (int i = 0; i < kMaxNestingDepth; ++i) {
    ASSERT_TRUE(inner->as_array() && inner->as_array()->size() == 1) << i;
    inner = &inner->as_array()->front();
  }
  EXPECT_EQ(*inner, Object(int64_t{7}));
}

TEST(ParseObject, HostileNestingDoesNotExhaustTheStack) {
  // One level too deep: the deepest array gives nothing (and, as for any
  // element that gives nothing, the token after it is dropped too).
  std::string one_too_deep;
  for (int i = 0; i <= kMaxNestingDepth; ++i) one_too_deep += "[";
  for (int i = 0; i <= kMaxNestingDepth; ++i) one_too_deep += "]";
  EXPECT_TRUE(parse_one(one_too_deep));

  for (std::string_view opener : {"[", "<< /K "}) {
    std::string hostile = "1 0 obj ";
    for (int i = 0; i < 1000000; ++i) hostile += opener;
    hostile += " endobj 2 0 obj (after) endobj trailer << /Root 2 0 R >>";
    PdfDoc doc = parse(hostile);
    EXPECT_TRUE(doc.find({1, 0}));
  }
}

TEST(ParseObject, StreamAfterDictionaryWithDanglingKey) {
  // The value read for /B is the >>, which gives nothing; the stream check
  // then sees `stream`.
  std::optional<Object> parsed = parse_one("<< /Length 3 /B >>\nstream\nabc\nendstream");
  ASSERT_TRUE(parsed && parsed->as_stream());
  EXPECT_EQ(parsed->as_stream()->data, "abc");
  EXPECT_EQ(parsed->as_stream()->dict, obj::dictionary({{"Length", obj::num(3)}}));
}

TEST(ParseDocument, EmptyInput) {
  PdfDoc doc = parse("");
  EXPECT_FALSE(doc.trailer);
  EXPECT_TRUE(doc.objects.empty());
}

// A small document: catalog, pages, a page with a compressed content stream.
std::string sample_document(XrefKind kind) {
  PdfWriter w;
  testing::PageDescription page;
  page.contents = {"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"};
  page.compress = true;
  uint32_t catalog = testing::add_page_tree(w, {page});
  return w.finish(obj::dictionary({{"Root", obj::ref(catalog)}}), kind);
}

TEST(ParseDocument, FromAFileOwningLexer) {
  std::string pdf = sample_document(XrefKind::Table);
  std::string path = ::testing::TempDir() + "tressa_parser_test.pdf";
  {
    std::ofstream out(path, std::ios::binary);
    out << pdf;
  }
  auto lexer = tokenizer::Lexer::from_file(path);
  std::remove(path.c_str());
  ASSERT_TRUE(std::holds_alternative<tokenizer::Lexer>(lexer));
  ParseResult from_file =
      Parser(std::move(std::get<tokenizer::Lexer>(lexer))).parse_with_password(std::nullopt);
  ASSERT_TRUE(std::holds_alternative<PdfDoc>(from_file));
  EXPECT_EQ(std::get<PdfDoc>(from_file).objects, parse(pdf).objects);
}

TEST(ParseDocument, CrossReferenceSectionIsIgnored) {
  PdfDoc good = parse(sample_document(XrefKind::Table));
  ASSERT_GE(good.objects.size(), 5u);
  for (XrefKind kind : {XrefKind::Broken, XrefKind::Missing}) {
    PdfDoc other = parse(sample_document(kind));
    EXPECT_EQ(other.objects, good.objects);
    EXPECT_EQ(other.trailer, good.trailer);
  }
  EXPECT_EQ(object_at(good, 1),
            obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(2)}}));
}

TEST(ParseDocument, XrefStreamDictionaryIsTheTrailer) {
  PdfWriter w;
  uint32_t catalog = w.add(obj::dict({{"Type", obj::name("Catalog")}}));
  std::string pdf = w.finish(obj::dictionary({{"Root", obj::ref(catalog)},
                                              {"ID", obj::array({obj::str("a"), obj::str("b")})}}),
                             XrefKind::Stream);
  PdfDoc doc = parse(pdf);
  ASSERT_TRUE(doc.trailer && doc.trailer->as_dict());
  const model::Dictionary& trailer = *doc.trailer->as_dict();
  EXPECT_EQ(*trailer.find("Root"), obj::ref(catalog));
  EXPECT_TRUE(trailer.find("Type")->is_name("XRef"));
  EXPECT_TRUE(trailer.find("ID"));
}

TEST(ParseDocument, LastDefinitionAndLastTrailerWin) {
  PdfWriter w;
  w.set(4, obj::num(1));
  w.set(1, obj::dict({{"Type", obj::name("Catalog")}}));
  w.finish(obj::dictionary({{"Root", obj::ref(1)}, {"Version", obj::num(1)}}));
  w.set(4, obj::num(2));
  std::string pdf = w.finish(obj::dictionary({{"Root", obj::ref(1)}, {"Version", obj::num(2)}}));
  PdfDoc doc = parse(pdf);
  EXPECT_EQ(object_at(doc, 4), obj::num(2));
  EXPECT_EQ(*doc.trailer->as_dict()->find("Version"), obj::num(2));
}

TEST(ParseDocument, HeadersWhoseNumberOrGenerationDoesNotFitAreDamaged) {
  // Neither replaces object 1 (generation 0 or 1) through the low bits of
  // its number or generation; a stream's data is read past, not scanned for
  // trailers.
  const std::string pdf =
      "1 0 obj (one) endobj\n"
      "1 1 obj (one again) endobj\n"
      "4294967297 0 obj (fake) endobj\n"
      "1 65536 obj (fake) endobj\n"
      "-4294967295 0 obj (fake) endobj\n"
      "1 -65535 obj (fake) endobj\n"
      "4294967297 0 obj << /Length 20 >> stream\ntrailer << /Fake 1 >>\nendstream endobj\n"
      "4294967295 65535 obj (largest) endobj\n"
      "trailer << /Root 1 0 R >>\n";
  PdfDoc doc = parse(pdf);
  EXPECT_EQ(object_at(doc, 1), obj::str("one"));
  EXPECT_EQ(object_at(doc, 1, 1), obj::str("one again"));
  EXPECT_EQ(object_at(doc, 4294967295u, 65535), obj::str("largest"));
  EXPECT_EQ(doc.objects.size(), 3u);
  EXPECT_TRUE(doc.trailer->as_dict()->find("Root"));
  EXPECT_FALSE(doc.trailer->as_dict()->find("Fake"));
}

TEST(ParseDocument, LaterTrailerKeepsEntriesItDoesNotRepeat) {
  // A linearized file: the first-page trailer has /Root and /Encrypt, the
  // main trailer at the end only /Size and /ID.
  std::string pdf =
      "1 0 obj << /Type /Catalog >> endobj\n"
      "trailer << /Size 9 /Root 1 0 R /Info 2 0 R /ID [(a)] >>\n"
      "2 0 obj << >> endobj\n"
      "trailer << /Size 3 /ID [(b)] >>\n";
  PdfDoc doc = parse(pdf);
  EXPECT_EQ(doc.trailer, obj::dict({{"Size", obj::num(3)},
                                    {"Root", obj::ref(1)},
                                    {"Info", obj::ref(2)},
                                    {"ID", obj::array({obj::str("b")})}}));
  // A trailer that is not a dictionary still replaces the earlier one.
  EXPECT_EQ(parse(pdf + "trailer 5").trailer, obj::num(5));
}

TEST(ParseDocument, StreamLengths) {
  PdfWriter w;
  w.set_raw(1, "<< /Type /Catalog >>");
  // Ten bytes too short: re-read up to endstream, line ending included.
  w.set_raw(2, "<< /Length 5 >>\nstream\n0123456789ABCDE\nendstream");
  // A correct length followed directly by endobj.
  w.set_raw(3, "<< /Length 4 >>\nstream\nabcd\n");
  // Indirect length defined after the stream (found through the header index).
  w.set_raw(4, "<< /Length 5 0 R >>\nstream\nxyz12\nendstream");
  w.set_raw(5, "5");
  // Indirect length already parsed.
  w.set_raw(6, "<< /Length 5 0 R >>\nstream\nxyz12\nendstream");
  // No length: up to endstream.
  w.set_raw(7, "<< >>\nstream\r\nraw\r\nendstream");
  // Non-positive and self-referencing lengths count as absent.
  w.set_raw(8, "<< /Length 0 >>\nstream\nzero\nendstream");
  w.set_raw(9, "9 0 R");
  w.set_raw(10, "<< /Length 9 0 R >>\nstream\nloop\nendstream");
  std::string pdf = w.finish(obj::dictionary({{"Root", obj::ref(1)}}));
  PdfDoc doc = parse(pdf);
  EXPECT_EQ(stream_data(doc, 2), "0123456789ABCDE\n");
  EXPECT_EQ(stream_data(doc, 3), "abcd");
  EXPECT_EQ(stream_data(doc, 4), "xyz12");
  EXPECT_EQ(stream_data(doc, 6), "xyz12");
  EXPECT_EQ(stream_data(doc, 7), "raw\r\n");
  EXPECT_EQ(stream_data(doc, 8), "zero\n");
  EXPECT_EQ(stream_data(doc, 10), "loop\n");
  EXPECT_EQ(object_at(doc, 5), obj::num(5));
}

TEST(ParseDocument, LongLengthChainsAndManyUnresolvedLengths) {
  PdfWriter w;
  w.set_raw(1, "<< /Type /Catalog >>");
  for (uint32_t n = 10; n < 18; ++n) w.set_raw(n, std::to_string(n + 1) + " 0 R");
  w.set_raw(18, "3");
  // Object 12 reaches the integer in 18 after seven references; object 11
  // needs an eighth, whose target lies beyond the depth limit.
  w.set_raw(20, "<< /Length 11 0 R >>\nstream\nabc\nendstream");
  w.set_raw(21, "<< /Length 12 0 R >>\nstream\nabc\nendstream");
  // Many streams whose lengths refer to nothing: one index, one miss each.
  for (uint32_t n = 100; n < 3100; ++n) {
    w.set_raw(n, "<< /Length " + std::to_string(n + 100000) + " 0 R >>\nstream\nq\nendstream");
  }
  PdfDoc doc = parse(w.finish(obj::dictionary({{"Root", obj::ref(1)}})));
  EXPECT_EQ(stream_data(doc, 20), "abc\n");
  EXPECT_EQ(stream_data(doc, 21), "abc");
  EXPECT_EQ(stream_data(doc, 3099), "q\n");
}

TEST(ParseDocument, AnObjectWithoutEndobjEndsAtTheNextHeader) {
  // Objects 1, 3 and the stream 4 lack endobj; the headers after them still
  // count, and of two definitions the later one wins.
  std::string pdf =
      "%PDF-1.7\n1 0 obj << /A 1 >>\n2 0 obj << /Type /Catalog /V 1 >> endobj\n"
      "3 0 obj << /B 1 >>\n2 0 obj << /Type /Catalog /V 2 >> endobj\n"
      "4 0 obj << /Length 3 >> stream\nabc\nendstream\n5 0 obj (five) endobj\n"
      "trailer 3 << /Root 2 0 R >>\n";
  PdfDoc doc = parse(pdf);
  EXPECT_EQ(object_at(doc, 1), obj::dict({{"A", obj::num(1)}}));
  EXPECT_EQ(object_at(doc, 2), obj::dict({{"Type", obj::name("Catalog")}, {"V", obj::num(2)}}));
  EXPECT_TRUE(object_at(doc, 3).as_dict());
  EXPECT_EQ(stream_data(doc, 4), "abc");
  EXPECT_EQ(object_at(doc, 5), obj::str("five"));
}

TEST(ParseDocument, HeadersGluedToTheKeywordBeforeThem) {
  // Found by the first pass...
  PdfDoc doc = parse(
      "%PDF-1.5\n1 0 obj << /Type /Catalog >> endobj43 0 obj (x) endobj\n"
      "44 0 obj << /Length 1 >> stream\ny\nendstream45 0 obj (z) endobj\n");
  EXPECT_EQ(object_at(doc, 43), obj::str("x"));
  EXPECT_EQ(stream_data(doc, 44), "y");
  EXPECT_EQ(object_at(doc, 45), obj::str("z"));
  // ...and by the recovery scan, here after a lone CR that leaves the whole
  // file inside a comment.
  PdfDoc recovered = parse("%PDF-1.4\r1 0 obj << /Type /Catalog >> endobj43 0 obj (x) endobj\n");
  EXPECT_EQ(object_at(recovered, 1), obj::dict({{"Type", obj::name("Catalog")}}));
  EXPECT_EQ(object_at(recovered, 43), obj::str("x"));
}

TEST(ParseDocument, RecoveryRunsWhenTheRootObjectIsHidden) {
  // A lone CR does not end a comment, so the catalog is swallowed by it; the
  // trailer's /Root alone does not stop the recovery pass.
  std::string pdf =
      "%PDF-1.4\r1 0 obj << /Type /Catalog >> endobj\r\n"
      "2 0 obj (x) endobj\ntrailer << /Root 1 0 R >>\n";
  PdfDoc doc = parse(pdf);
  EXPECT_EQ(object_at(doc, 1), obj::dict({{"Type", obj::name("Catalog")}}));
  EXPECT_EQ(object_at(doc, 2), obj::str("x"));
}

TEST(ParseDocument, RecoveryStaysBoundedWhenEveryObjectRunsToTheEnd) {
  // No endstream anywhere: every recovered stream would copy the rest of the
  // file, which is quadratic in time and memory without a bound.
  std::string pdf = "%PDF-1.7\n";
  for (int n = 1; n <= 30000; ++n) pdf += std::to_string(n) + " 0 obj <<>> stream\n";
  PdfDoc doc = parse(pdf);
  EXPECT_GT(doc.objects.size(), 1u);
  EXPECT_LT(doc.objects.size(), 30000u);
}

TEST(ObjectStreams, UnpackedWithPlainObjectsAndTheNewestStreamWinning) {
  PdfWriter w;
  uint32_t catalog = w.reserve();
  w.set(catalog, obj::dict({{"Type", obj::name("Catalog")}}));
  w.add_object_stream({{11, obj::str("from stream")},
                       {12, obj::str("compressed 12")},
                       {13, obj::dict({{"K", obj::array({obj::num(1), obj::ref(11)})}})}},
                      /*compress=*/true);
  w.set(12, obj::str("plain 12"));
  w.add_object_stream({{11, obj::str("second stream")}, {15, obj::num(15)}}, /*compress=*/false);
  PdfDoc doc = parse(w.finish(obj::dictionary({{"Root", obj::ref(catalog)}})));
  EXPECT_EQ(object_at(doc, 11), obj::str("second stream"));  // defined later in the file
  EXPECT_EQ(object_at(doc, 12), obj::str("plain 12"));
  EXPECT_EQ(object_at(doc, 13), obj::dict({{"K", obj::array({obj::num(1), obj::ref(11)})}}));
  EXPECT_EQ(object_at(doc, 15), obj::num(15));
}

TEST(ObjectStreams, AnUpdateReplacesObjectsOfAnOlderStreamWhateverItsNumber) {
  // An incremental update puts a new version of object 20 into an object
  // stream with a lower number than the original one's (the test above has
  // the newer stream under the higher number).
  PdfWriter w;
  uint32_t catalog = w.reserve();
  uint32_t reused = w.reserve();
  w.set(catalog, obj::dict({{"Type", obj::name("Catalog")}}));
  w.add_object_stream({{20, obj::str("old 20")}, {21, obj::str("old 21")}}, /*compress=*/true);
  // The update: a new stream under the low number.
  const std::string data = "20 0 (new 20)";
  w.set(reused, obj::stream(data, obj::dictionary({{"Type", obj::name("ObjStm")},
                                                   {"N", obj::num(1)},
                                                   {"First", obj::num(5)}})));
  PdfDoc doc = parse(w.finish(obj::dictionary({{"Root", obj::ref(catalog)}})));
  EXPECT_EQ(object_at(doc, 20), obj::str("new 20"));
  EXPECT_EQ(object_at(doc, 21), obj::str("old 21"));
}

// A document with one object stream whose dictionary and data are given.
PdfDoc parse_object_stream(model::Dictionary dict, std::string data) {
  PdfWriter w;
  w.set(1, obj::dict({{"Type", obj::name("Catalog")}}));
  dict.set("Type", obj::name("ObjStm"));
  w.add(obj::stream(std::move(data), std::move(dict)));
  return parse(w.finish(obj::dictionary({{"Root", obj::ref(1)}})));
}

TEST(ObjectStreams, DamagedHeaders) {
  const std::string data = "20 0 21 4 22 99 (a) (b)";
  auto with = [](int64_t n, int64_t first) {
    return obj::dictionary({{"N", obj::num(n)}, {"First", obj::num(first)}});
  };
  // N beyond the pairs present (no huge reservation), or negative: every
  // pair present is read; an offset outside the data is skipped.
  for (int64_t n : {int64_t{3}, int64_t{1} << 60, int64_t{-5}}) {
    PdfDoc doc = parse_object_stream(with(n, 16), data);
    EXPECT_EQ(object_at(doc, 20), obj::str("a")) << n;
    EXPECT_EQ(object_at(doc, 21), obj::str("b")) << n;
    EXPECT_FALSE(doc.find({22, 0})) << n;
  }
  EXPECT_FALSE(parse_object_stream(with(1, 16), data).find({21, 0}));  // only N pairs
  EXPECT_FALSE(parse_object_stream(with(0, 16), data).find({20, 0}));
  EXPECT_FALSE(parse_object_stream(with(3, 0), data).find({20, 0}));
  EXPECT_FALSE(parse_object_stream(with(3, 500), data).find({20, 0}));  // data shorter than First
}

TEST(ObjectStreams, DecodedThroughTheirFilterChain) {
  const std::string data = "20 0 21 4 (a) (b)";
  // An indirect filter array, and a chain of two filters.
  PdfWriter w;
  w.set(1, obj::dict({{"Type", obj::name("Catalog")}}));
  const uint32_t filters = w.add(obj::array({obj::name("FlateDecode")}));
  w.add(obj::stream(testing::deflate(data), obj::dictionary({{"Type", obj::name("ObjStm")},
                                                             {"N", obj::num(2)},
                                                             {"First", obj::num(10)},
                                                             {"Filter", obj::ref(filters)}})));
  w.add(
      obj::stream(testing::ascii85_encode(testing::lzw_encode("30 0 (c)", true)),
                  obj::dictionary({{"Type", obj::name("ObjStm")},
                                   {"N", obj::num(1)},
                                   {"First", obj::num(5)},
                                   {"Filter", obj::array({obj::name("A85"), obj::name("LZW")})}})));
  PdfDoc doc = parse(w.finish(obj::dictionary({{"Root", obj::ref(1)}})));
  EXPECT_EQ(object_at(doc, 20), obj::str("a"));
  EXPECT_EQ(object_at(doc, 21), obj::str("b"));
  EXPECT_EQ(object_at(doc, 30), obj::str("c"));
}

TEST(ObjectStreams, DecodedOnlyAsFarAsTheirObjectsReach) {
  constexpr size_t kMiB = size_t{1} << 20;
  // Objects of a few bytes, of 100 KB (past the first part decoded) and at
  // an offset past it, then 64 MiB of white space.
  std::string large = "[";
  for (int i = 0; i < 50000; ++i) large += "1 ";
  large += "]";
  const std::string objects = "(a) " + large + " (b) ";
  const std::string far_object = "(far)";
  const std::string header =
      "1 0 2 4 3 " + std::to_string(5 + large.size()) + " 4 " + std::to_string(200000 - 40) + " ";
  const std::string start = header + std::string(40 - header.size(), ' ') + objects;
  const model::Stream packed{
      testing::deflate_repeated({{start, start.size()},
                                 {" ", 200000 - start.size()},
                                 {far_object, far_object.size()},
                                 {" ", 64 * kMiB}}),
      obj::dictionary(
          {{"N", obj::num(4)}, {"First", obj::num(40)}, {"Filter", obj::name("FlateDecode")}})};
  const SourceMeasure source{packed.data.size() + 1000, packed.data.size(), 1, {}};
  const ObjectStreamRead read = read_object_stream(packed, {}, source);
  ASSERT_EQ(read.objects.size(), 4u);
  EXPECT_EQ(read.objects.at({1, 0}), obj::str("a"));
  EXPECT_EQ(read.objects.at({2, 0}).as_array()->size(), 50000u);
  EXPECT_EQ(read.objects.at({3, 0}), obj::str("b"));
  EXPECT_EQ(read.objects.at({4, 0}), obj::str("far"));
  EXPECT_LT(read.decoded_bytes, 2 * kMiB);
}

TEST(ObjectStreams, PairsAreBoundedByTheData) {
  EXPECT_EQ(read_object_stream_pairs("1 2 3 4 5", int64_t{1} << 62),
            (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {3, 4}}));
  EXPECT_EQ(read_object_stream_pairs("1 2 /x 3 4", -1),
            (std::vector<std::pair<int64_t, int64_t>>{{1, 2}}));
  EXPECT_EQ(read_object_stream_pairs("1 2 3 4", 1),
            (std::vector<std::pair<int64_t, int64_t>>{{1, 2}}));
}

TEST(ObjectStreams, PairsPointingAtOneLongObjectStayBounded) {
  // 20000 objects all starting at one unterminated string of 2 MB.
  std::string header;
  for (int n = 1; n <= 20000; ++n) header += std::to_string(n + 10) + " 0 ";
  model::Dictionary dict = obj::dictionary(
      {{"N", obj::num(20000)}, {"First", obj::num(static_cast<int64_t>(header.size()))}});
  PdfDoc doc = parse_object_stream(dict, header + "(" + std::string(2 << 20, 'x'));
  EXPECT_LT(doc.objects.size(), 100u);
  EXPECT_TRUE(doc.find({11, 0}));
}

TEST(HeaderScan, AcceptsOnlyDelimitedHeaders) {
  struct Case {
    std::string bytes;
    std::optional<std::pair<ObjectId, size_t>> header;
  };
  const Case cases[] = {
      {"1 0 obj", {{{1, 0}, 0}}},
      {"\n12 0 obj<<", {{{12, 0}, 1}}},
      {"12\t0 obj", {{{12, 0}, 0}}},
      {"/12 \r\n 3 obj ", {{{12, 3}, 1}}},
      {"5 65535 obj", {{{5, 65535}, 0}}},
      {"4294967295 0 obj", {{{4294967295u, 0}, 0}}},
      {"0007 0 obj", {{{7, 0}, 0}}},
      {"5 65536 obj", std::nullopt},
      {"4294967296 0 obj", std::nullopt},
      {"12 0\tobj", std::nullopt},  // only a space before obj counts
      {"12 0 objx", std::nullopt},
      {"a12 0 obj", std::nullopt},
      {"12a 0 obj", std::nullopt},
      {"0 obj", std::nullopt},
      {"x 0 obj", std::nullopt},
      {"endobj43 0 obj", {{{43, 0}, 6}}},
      {">>endstream7 0 obj", {{{7, 0}, 11}}},
      {"obj43 0 obj", std::nullopt},
  };
  for (const Case& c : cases) {
    HeaderIndex index = scan_indirect_object_headers(c.bytes);
    if (!c.header) {
      EXPECT_TRUE(index.empty()) << c.bytes;
      continue;
    }
    ASSERT_EQ(index.size(), 1u) << c.bytes;
    EXPECT_EQ(index.begin()->first, c.header->first) << c.bytes;
    EXPECT_EQ(index.begin()->second, std::vector<size_t>{c.header->second}) << c.bytes;
  }
  HeaderIndex repeated = scan_indirect_object_headers("3 0 obj 1 endobj\n3 0 obj 2 endobj");
  EXPECT_EQ(repeated.at({3, 0}), (std::vector<size_t>{0, 17}));
}

TEST(HeaderScan, PositiveIntegerObjects) {
  std::string_view bytes = "xx 5 0 obj 12 endobj 6 1 obj 0 endobj 7 0 obj -3 endobj 8 0 obj 4";
  EXPECT_EQ(parse_positive_integer_indirect_object_at(bytes, 3, {5, 0}), 12);
  EXPECT_EQ(parse_positive_integer_indirect_object_at(bytes, 3, {5, 1}), std::nullopt);
  EXPECT_EQ(parse_positive_integer_indirect_object_at(bytes, 21, {6, 1}), std::nullopt);
  EXPECT_EQ(parse_positive_integer_indirect_object_at(bytes, 38, {7, 0}), std::nullopt);
  EXPECT_EQ(parse_positive_integer_indirect_object_at(bytes, 56, {8, 0}), std::nullopt);
  EXPECT_EQ(parse_positive_integer_indirect_object_at(bytes, 500, {5, 0}), std::nullopt);
}

TEST(StreamLength, ResolveLengthValueStopsBeyondDepthSeven) {
  ObjectMap objects;
  for (uint32_t n = 1; n <= 9; ++n) objects[{n, 0}] = obj::ref(n + 1);
  objects[{10, 0}] = obj::num(77);
  objects[{20, 0}] = obj::ref(20);
  // The value found after depth 7 is not used.
  EXPECT_EQ(resolve_length_value(obj::ref(4), objects, 0), 77);
  EXPECT_EQ(resolve_length_value(obj::ref(3), objects, 0), std::nullopt);
  EXPECT_EQ(resolve_length_value(obj::ref(4), objects, 1), std::nullopt);
  EXPECT_EQ(resolve_length_value(obj::num(5), objects, 7), 5);
  EXPECT_EQ(resolve_length_value(obj::num(5), objects, 8), std::nullopt);
  EXPECT_EQ(resolve_length_value(obj::ref(20), objects, 0), std::nullopt);
  EXPECT_EQ(resolve_length_value(obj::ref(99), objects, 0), std::nullopt);
  EXPECT_EQ(resolve_length_value(obj::str("5"), objects, 0), std::nullopt);
}

TEST(StreamLength, NearbyKeywords) {
  Parser parser("abc xendobj endobj");
  EXPECT_EQ(parser.find_nearby_keyword_offset("endobj"), 12u);
  EXPECT_EQ(Parser("endobj").find_nearby_keyword_offset("endobj"), 0u);
  EXPECT_EQ(Parser("endobjx").find_nearby_keyword_offset("endobj"), std::nullopt);
  std::string far = std::string(251, ' ') + "endobj";  // ends one byte past the window
  EXPECT_EQ(Parser(far).find_nearby_keyword_offset("endobj"), std::nullopt);
  EXPECT_EQ(Parser(far.substr(1)).find_nearby_keyword_offset("endobj"), 250u);
}

TEST(Encryption, StepErrors) {
  struct Case {
    std::string trailer_extra;
    std::string message;
  };
  const Case cases[] = {
      {"/Encrypt 5", "/Encrypt is not a dictionary"},
      {"/Encrypt 9 0 R", "/Encrypt is not a dictionary"},
      {"/Encrypt << /Filter /Standard >>", "encrypted file is missing /ID"},
      {"/Encrypt << >> /ID (x)", "/ID is not an array"},
      {"/Encrypt << >> /ID []", "/ID is empty"},
      {"/Encrypt << >> /ID [1]", "first /ID entry is not a string"},
      {"/Encrypt << >> /ID 2 0 R", "first /ID entry is not a string"},
  };
  for (const Case& c : cases) {
    std::string pdf =
        "1 0 obj << /Type /Catalog >> endobj 2 0 obj [3 0 R] endobj\n"
        "3 0 obj 4 endobj trailer << /Root 1 0 R " +
        c.trailer_extra + " >>";
    ParseResult result = Parser(pdf).parse_with_password(std::nullopt);
    ASSERT_TRUE(std::holds_alternative<ParseError>(result)) << c.trailer_extra;
    EXPECT_EQ(std::get<ParseError>(result), ParseError(MalformedEncryption{c.message}));
  }
}

}  // namespace
}  // namespace tressa::parser
