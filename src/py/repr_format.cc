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
  // The shortest round-trip digits come from the scientific form; they are
  // then written out positionally, padded with zeros as needed. (The fixed
  // form of the conversion would print every digit of a large integer.)
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  int exponent = 0;
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), result.ptr, exponent);
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  // Position of the decimal point counted in digits from the first one.
  const long point = static_cast<long>(exponent) + 1;
  const long count = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
}

std::string format_float(double value) {
  std::string out;
  append_float(out, value);
  return out;
}

void append_rectangle(std::string& out, const geometry::Rectangle& r) {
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
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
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
