#include "py/repr_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/unicode_properties.h"
#include "base/utf8.h"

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
  // 32 bytes hold any double in scientific form (sign, at most 17 digits, point and exponent), so
  // the conversion does not run out of room.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  int exponent = 0;
  // A leading '+' is skipped because from_chars does not accept one; a '-' is parsed as part of
  // the exponent.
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

bool needs_code_escape(char32_t c) {
  using base::GeneralCategory;
  const base::CharProperties p = base::char_properties(c);
  if (p.grapheme_extend) return true;
  switch (p.category) {
    case GeneralCategory::kControl:
    case GeneralCategory::kFormat:
    case GeneralCategory::kSurrogate:
    case GeneralCategory::kPrivateUse:
    case GeneralCategory::kUnassigned:
    case GeneralCategory::kLineSeparator:
    case GeneralCategory::kParagraphSeparator:
      return true;
    case GeneralCategory::kSpaceSeparator:
      // Only the ASCII space stays literal; other space separators, such as the no-break space,
      // are escaped.
      return c != ' ';
    default:
      return false;
  }
}

void append_code_escape(std::string& out, char32_t c) {
  char digits[8];
  // The hex digits are lower case with no leading zeros, and eight bytes fit any 32-bit value.
  auto result = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(c), 16);
  out += "\\u{";
  out.append(digits, result.ptr);
  out += '}';
}

}  // namespace

void append_quoted(std::string& out, std::string_view utf8) {
  out += '"';
  size_t pos = 0;
  while (pos < utf8.size()) {
    const base::Utf8Sequence sequence = base::first_utf8_sequence(utf8.substr(pos));
    const char32_t c = sequence.ch;
    const size_t start = pos;
    pos += sequence.size;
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
    if (!sequence.well_formed) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a malformed sequence
    } else if (needs_code_escape(c)) {
      append_code_escape(out, c);
    } else {
      // Copies the original bytes of the sequence, so the character passes through exactly as it
      // was encoded.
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
