// Text pieces of the Python representations: floats as the shortest decimal
// that reads back to the same value (never in exponent notation), and
// double-quoted string literals with escapes for invisible characters.
#ifndef TRESSA_PY_REPR_FORMAT_H_
#define TRESSA_PY_REPR_FORMAT_H_

#include <string>
#include <string_view>

#include "geometry/geometry.h"

namespace tressa::py {

// Appends `value` to `out`: 1 for 1.0, 0.001, -0, inf, -inf, NaN.
void append_float(std::string& out, double value);
std::string format_float(double value);

// Rectangle(top=…, left=…, bottom=…, right=…).
void append_rectangle(std::string& out, const geometry::Rectangle& r);

// Appends `utf8` as a double-quoted literal. Quote, backslash, tab, CR, LF and
// NUL get their short escapes; grapheme extenders, controls, format and
// private-use characters, surrogates, unassigned code points and separators
// other than the space are written \u{hex}. Invalid UTF-8 reads as U+FFFD.
void append_quoted(std::string& out, std::string_view utf8);
std::string quote_string(std::string_view utf8);

}  // namespace tressa::py

#endif  // TRESSA_PY_REPR_FORMAT_H_
