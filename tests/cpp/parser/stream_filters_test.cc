/*
 * Exercises three parser helpers over small object maps built with testing::obj.
 * resolve_reference_chain follows references up to a fixed bound. read_filter_chain turns a stream
 * dictionary's Filter and DecodeParms into FilterSteps. decode_stream_data applies that chain to
 * stream bytes under an output limit. The summary helper reduces each FilterStep to a comparable
 * StepSummary, so a whole chain can be checked with one EXPECT_EQ.
 */
#include "parser/stream_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/filter_encoders.h"
#include "testing/pdf_writer.h"

namespace tressa::parser {
namespace {

using filters::FilterKind;
using filters::FilterStep;
using model::Object;
namespace obj = testing::obj;

// The bound is eight lookups. From ref(3) the lookups visit objects 3 through 10 and reach the
// number. From ref(2) the eighth lookup lands on object 9, and its value ref(10) is returned
// unfollowed.
TEST(ResolveReferenceChain, FollowsUpToEightReferences) {
  ObjectMap objects;
  // Objects 1 to 9 each hold a reference to the next number, so the chain length depends only on
  // where it starts.
  for (uint32_t n = 1; n <= 9; ++n) objects[{n, 0}] = obj::ref(n + 1);
  objects[{10, 0}] = obj::num(10);
  // Object 5 generation 1 refers to itself, which would loop forever without the bound.
  objects[{5, 1}] = obj::ref(5, 1);
  EXPECT_EQ(resolve_reference_chain(objects, obj::ref(3)), obj::num(10));  // 8 steps
  EXPECT_EQ(resolve_reference_chain(objects, obj::ref(2)), obj::ref(10));  // still a reference
  // A self-reference stops at the second step with the stored reference.
  const Object& stored = objects.at({5, 1});
  // Comparing addresses shows that the result is the stored object inside the map, not a copy of
  // it.
  EXPECT_EQ(&resolve_reference_chain(objects, obj::ref(5, 1)), &stored);
  // A missing target or a non-reference gives the argument itself.
  Object missing = obj::ref(99);
  // An unresolved reference comes back as the very argument object, so the caller's object must
  // outlive the returned reference.
  EXPECT_EQ(&resolve_reference_chain(objects, missing), &missing);
}

// The kinds of a chain, and each step's Predictor, Columns and EarlyChange.
struct StepSummary {
  // These defaults are what read_filter_chain gives a step without parameters, so a bare
  // {FilterKind::X} stands for an unparameterized step.
  FilterKind kind;
  int64_t predictor = 1;
  int64_t columns = 1;
  bool early_change = true;
  // Defaulted equality lets vectors of summaries be compared and printed by gtest.
  friend bool operator==(const StepSummary&, const StepSummary&) = default;
};

std::vector<StepSummary> summary(const std::vector<FilterStep>& steps) {
  std::vector<StepSummary> out;
  for (const FilterStep& s : steps) {
    // Only the predictor, columns and early-change fields are kept, which are the ones DecodeParms
    // can set.
    out.push_back({s.kind, s.predictor.predictor, s.predictor.columns, s.early_change});
  }
  return out;
}

TEST(ReadFilterChain, NamesAndAlignedParameters) {
  ObjectMap objects;
  // Object 1 holds an array whose first element is a reference to object 2, a name, so names
  // inside a Filter array are also resolved.
  objects[{1, 0}] = obj::array({obj::ref(2), obj::name("A85")});
  objects[{2, 0}] = obj::name("FlateDecode");
  // Predictor is itself a reference to object 4, so parameter values are resolved as well as the
  // DecodeParms entry.
  objects[{3, 0}] = obj::dict({{"Predictor", obj::ref(4)}, {"Columns", obj::num(5)}});
  objects[{4, 0}] = obj::num(12);
  const Object png = obj::dict({{"Predictor", obj::num(12)}, {"Columns", obj::num(5)}});
  const StepSummary flate_png{FilterKind::Flate, 12, 5, true};
  const StepSummary flate{FilterKind::Flate};
  struct Case {
    const char* what;
    model::Dictionary dict;
    std::vector<StepSummary> steps;
  };
  // A lone parameter dictionary applies only when there is one filter, given as a name or as a
  // one-element array. An array of parameters pairs with filters by index; null and missing
  // entries give defaults. An element that is not a name still takes a slot as Unknown, so later
  // parameters stay aligned. A Filter that is neither a name nor an array gives an empty chain.
  // Non-integer values keep the defaults, while EarlyChange 0 turns early change off.
  const Case cases[] = {
      {"no filter", obj::dictionary({}), {}},
      {"a name", obj::dictionary({{"Filter", obj::name("Fl")}}), {flate}},
      {"an array through references",
       obj::dictionary({{"Filter", obj::ref(1)}}),
       {flate, {FilterKind::Ascii85}}},
      {"an empty array", obj::dictionary({{"Filter", obj::array({})}}), {}},
      {"not a name or array", obj::dictionary({{"Filter", obj::num(3)}}), {}},
      {"an element that is no name is unknown",
       obj::dictionary({{"Filter", obj::array({obj::num(1), obj::name("Fl")})}}),
       {{FilterKind::Unknown}, flate}},
      {"parameters of a lone filter",
       obj::dictionary({{"Filter", obj::name("FlateDecode")}, {"DecodeParms", png}}),
       {flate_png}},
      {"parameters through references",
       obj::dictionary({{"Filter", obj::name("FlateDecode")}, {"DecodeParms", obj::ref(3)}}),
       {flate_png}},
      {"a lone dictionary with a one-element array",
       obj::dictionary({{"Filter", obj::array({obj::name("FlateDecode")})}, {"DecodeParms", png}}),
       {flate_png}},
      {"a name with a one-element array",
       obj::dictionary({{"Filter", obj::name("FlateDecode")}, {"DecodeParms", obj::array({png})}}),
       {flate_png}},
      {"aligned arrays, null for defaults",
       obj::dictionary({{"Filter", obj::array({obj::name("A85"), obj::name("FlateDecode")})},
                        {"DecodeParms", obj::array({Object(), png})}}),
       {{FilterKind::Ascii85}, flate_png}},
      {"a lone dictionary does not apply to two filters",
       obj::dictionary({{"Filter", obj::array({obj::name("A85"), obj::name("FlateDecode")})},
                        {"DecodeParms", png}}),
       {{FilterKind::Ascii85}, flate}},
      {"an array shorter than the filters",
       obj::dictionary({{"Filter", obj::array({obj::name("FlateDecode"), obj::name("LZW")})},
                        {"DecodeParms", obj::array({png})}}),
       {flate_png, {FilterKind::Lzw}}},
      {"EarlyChange 0, and values that are no integers keep the defaults",
       obj::dictionary({{"Filter", obj::name("LZWDecode")},
                        {"DecodeParms", obj::dict({{"EarlyChange", obj::num(0)},
                                                   {"Predictor", obj::real(12)},
                                                   {"Columns", obj::name("Five")}})}}),
       {{FilterKind::Lzw, 1, 1, false}}},
  };
  for (const Case& c : cases) {
    // The case's label goes to the failure message, since one loop covers every case.
    EXPECT_EQ(summary(read_filter_chain(c.dict, objects)), c.steps) << c.what;
  }
}

TEST(ReadFilterChain, ReadsNoMoreFiltersThanTheChainTakes) {
  // A hundred copies of one name exceed the chain limit. No references occur, so an empty object
  // map is enough.
  model::Array names(100, obj::name("AHx"));
  const model::Dictionary dict = obj::dictionary({{"Filter", Object(std::move(names))}});
  // Filters past kMaxFilterChain are dropped rather than refused, so the chain is cut to exactly
  // that many steps.
  EXPECT_EQ(read_filter_chain(dict, {}).size(), filters::kMaxFilterChain);
}

TEST(DecodeStreamData, AppliesTheChainOfTheDictionary) {
  // The text is LZW-encoded and then ASCII85-encoded. The Filter array lists A85 first, so steps
  // are applied in listed order, outermost encoding first.
  const std::string text = "BT /F1 12 Tf (Hello) Tj ET";
  const model::Stream stream{
      testing::ascii85_encode(testing::lzw_encode(text, true)),
      obj::dictionary({{"Filter", obj::array({obj::name("A85"), obj::name("LZW")})}})};
  // Both limits at SIZE_MAX let the whole chain run, and complete reports that nothing was cut.
  const filters::DecodedData decoded = decode_stream_data(stream, {}, SIZE_MAX, SIZE_MAX);
  EXPECT_EQ(decoded.bytes, text);
  EXPECT_TRUE(decoded.complete);
  // An output limit of 5 stops decoding after five bytes of the final result, giving the first
  // five characters of the text.
  EXPECT_EQ(decode_stream_data(stream, {}, 5, SIZE_MAX).bytes, "BT /F");
}

}  // namespace
}  // namespace tressa::parser
