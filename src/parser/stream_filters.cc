/*
 * Turns a stream dictionary's /Filter and /DecodeParms into a list of filter steps, following
 * references through the object table, and hands that list with the stored bytes to
 * decode_filter_chain. Parameters are matched to steps by position after the steps are built.
 */
#include "parser/stream_filters.h"

namespace tressa::parser {
namespace {

using model::Object;

// A non-Name leaves the kind a default FilterStep has.
filters::FilterStep step_named(const Object& name) {
  filters::FilterStep step;
  if (const std::string* text = name.as_name()) step.kind = filters::filter_kind(*text);
  return step;
}

// An integer entry of a parameter dictionary; anything else keeps `fallback`.
int64_t integer_entry(const model::Dictionary& params, std::string_view key,
                      const ObjectMap& objects, int64_t fallback) {
  const Object* value = get_through_chain(objects, params, key);
  return value ? value->as_integer().value_or(fallback) : fallback;
}

// Only a dictionary, after following references, sets parameters; null or any other type leaves
// the step's defaults untouched.
void read_params(const Object& entry, const ObjectMap& objects, filters::FilterStep& step) {
  const model::Dictionary* params = resolve_reference_chain(objects, entry).as_dict();
  if (!params) return;
  filters::PredictorParams& p = step.predictor;
  p.predictor = integer_entry(*params, "Predictor", objects, p.predictor);
  p.colors = integer_entry(*params, "Colors", objects, p.colors);
  p.bits_per_component = integer_entry(*params, "BitsPerComponent", objects, p.bits_per_component);
  p.columns = integer_entry(*params, "Columns", objects, p.columns);
  // Read as a flag: any nonzero integer, or a missing or non-integer entry (fallback 1), gives
  // true; only 0 gives false.
  step.early_change = integer_entry(*params, "EarlyChange", objects, 1) != 0;
}

}  // namespace

std::vector<filters::FilterStep> read_filter_chain(const model::Dictionary& dict,
                                                   const ObjectMap& objects) {
  std::vector<filters::FilterStep> steps;
  const Object* value = get_through_chain(objects, dict, "Filter");
  if (!value) return steps;
  if (value->as_name()) {
    steps.push_back(step_named(*value));
  } else if (const model::Array* names = value->as_array()) {
    // Only the first kMaxFilterChain filters of a longer array become steps.
    const size_t count = std::min(names->size(), filters::kMaxFilterChain);
    for (size_t i = 0; i < count; ++i) {
      steps.push_back(step_named(resolve_reference_chain(objects, (*names)[i])));
    }
  }
  // Parameters are looked up only when there is at least one step.
  const Object* parms = steps.empty() ? nullptr : get_through_chain(objects, dict, "DecodeParms");
  if (!parms) return steps;
  if (const model::Array* list = parms->as_array()) {
    for (size_t i = 0; i < steps.size() && i < list->size(); ++i) {
      read_params((*list)[i], objects, steps[i]);
    }
  } else if (steps.size() == 1) {
    read_params(*parms, objects, steps.front());
  }
  return steps;
}

filters::DecodedData decode_stream_data(const model::Stream& stream, const ObjectMap& objects,
                                        size_t limit, size_t cap) {
  const std::vector<filters::FilterStep> steps = read_filter_chain(stream.dict, objects);
  return filters::decode_filter_chain(stream.data, steps, limit, cap);
}

}  // namespace tressa::parser
