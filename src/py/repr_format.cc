#include "py/repr_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tressa::py {

void append_float(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // The largest finite double has 309 integral digits and the smallest
  // subnormal 324 fractional digits: 400 bytes hold either with its sign.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out.append(buffer, result.ptr);
}

std::string format_float(double value) {
  std::string out;
  append_float(out, value);
  return out;
}

void append_rectangle(std::string& out, const text::Rectangle& r) {
  out += "Rectangle(top=";
  append_float(out, r.top);
  out += ", left=";
  append_float(out, r.left);
  out += ", bottom=";
  append_float(out, r.bottom);
  out += ", right=";
  append_float(out, r.right);
  out += ')';
}

namespace {

bool needs_code_escape(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return c != ' ';
    default:
      return false;
  }
}

void append_code_escape(std::string& out, UChar32 c) {
  char digits[8];
  auto result = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(c), 16);
  out += "\\u{";
  out.append(digits, result.ptr);
  out += '}';
}

}  // namespace

void append_quoted(std::string& out, std::string_view utf8) {
  out += '"';
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t pos = 0;
  while (pos < utf8.size()) {
    // One character at a time through a window of at most four bytes, so
    // that texts of any length decode with the library's 32-bit offsets.
    const int32_t window = static_cast<int32_t>(std::min<size_t>(utf8.size() - pos, 4));
    int32_t used = 0;
    UChar32 c;
    U8_NEXT(bytes + pos, used, window, c);
    const size_t start = pos;
    pos += static_cast<size_t>(used);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a malformed sequence
    } else if (needs_code_escape(c)) {
      append_code_escape(out, c);
    } else {
      out.append(utf8.data() + start, pos - start);
    }
  }
  out += '"';
}

std::string quote_string(std::string_view utf8) {
  std::string out;
  append_quoted(out, utf8);
  return out;
}

}  // namespace tressa::py
