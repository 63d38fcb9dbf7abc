// The filters of a stream as its dictionary names them (/Filter and
// /DecodeParms, references followed through the object table), and the
// stream's data decoded through them.
#ifndef TRESSA_PARSER_STREAM_FILTERS_H_
#define TRESSA_PARSER_STREAM_FILTERS_H_

#include <cstddef>
#include <vector>

#include "filters/filter_chain.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::parser {

// /Filter a Name or an Array of them (an element that is not a Name is an
// unknown filter; anything else, or an empty Array, means no filter).
// /DecodeParms an Array aligned with the filters, where null or anything but a
// dictionary leaves a filter's defaults; a lone dictionary applies to a lone
// filter, also when one of them is a one-element Array. Predictor, Colors,
// BitsPerComponent, Columns and EarlyChange are integers; other values keep
// the defaults 1, 1, 8, 1 and 1.
std::vector<filters::FilterStep> read_filter_chain(const model::Dictionary& dict,
                                                   const ObjectMap& objects);

// The stream's data through its filter chain: at most `limit` bytes, no stage
// producing more than `cap` (see decode_filter_chain).
filters::DecodedData decode_stream_data(const model::Stream& stream, const ObjectMap& objects,
                                        size_t limit, size_t cap);

}  // namespace tressa::parser

#endif  // TRESSA_PARSER_STREAM_FILTERS_H_
