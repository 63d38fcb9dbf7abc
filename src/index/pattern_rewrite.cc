#include "index/pattern_rewrite.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "base/unicode_properties.h"
#include "base/unicode_text.h"
#include "index/marked_text.h"

namespace tressa::index {
namespace {

// Members of the Unicode classes, written for use inside brackets.
constexpr std::string_view kDigitMembers = "\\p{Nd}";
constexpr std::string_view kWordMembers = "\\p{L}\\p{M}\\p{Nd}\\p{Pc}";
constexpr std::string_view kSpaceMembers = "\\t\\n\\x{B}\\f\\r\\x{85}\\p{Z}";

// The code points whose properties fail `member`, surrogates excluded, as a
// list of ranges for use inside brackets. A negated class cannot be nested
// inside another bracket expression, so it is spelled out.
std::string complement_ranges(const std::function<bool(const base::CharProperties&)>& member) {
  std::string out;
  char buf[40];
  const auto outside = [&](const base::CharProperties& p) {
    return !member(p) && p.category != base::GeneralCategory::kSurrogate;
  };
  for (const base::CodePointRange& range : base::code_point_ranges(outside)) {
    const char32_t lo = range.first;
    const char32_t hi = range.last;
    if (lo == hi) {
      std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(lo));
    } else {
      std::snprintf(buf, sizeof buf, "\\x{%X}-\\x{%X}", static_cast<unsigned>(lo),
                    static_cast<unsigned>(hi));
    }
    out += buf;
  }
  return out;
}

// The complement of kWordMembers.
const std::string& non_word_ranges() {
  static const std::string ranges = complement_ranges([](const base::CharProperties& p) {
    return (base::category_mask(p.category) & base::kWordCategories) != 0;
  });
  return ranges;
}

const std::string& non_space_ranges() {
  static const std::string ranges =
      complement_ranges([](const base::CharProperties& p) { return p.white_space; });
  return ranges;
}

// The replacement for the escape `\c`, or an empty string to keep it.
std::string perl_class_replacement(char c, bool in_brackets) {
  const std::string word(kWordMembers);
  const std::string space(kSpaceMembers);
  switch (c) {
    case 'd':
      return std::string(kDigitMembers);
    case 'D':
      return "\\P{Nd}";
    case 'w':
      return in_brackets ? word : "[" + word + "]";
    case 'W':
      return in_brackets ? non_word_ranges() : "[^" + word + "]";
    case 's':
      return in_brackets ? space : "[" + space + "]";
    case 'S':
      return in_brackets ? non_space_ranges() : "[^" + space + "]";
    default:
      return {};
  }
}

// One piece of a pattern as the marked rewrite sees it.
enum class PieceKind {
  kLiteral,       // one character written as itself; `ch` holds it
  kAtom,          // anything else that consumes one character
  kWordBoundary,  // \b or \B
  kSyntax,        // groups, flags, alternation, repetition, anchors: kept
};

struct Piece {
  PieceKind kind;
  std::string_view text;
  char32_t ch = 0;
};

// The end of a decimal count of a repetition at `i`, as the engine reads
// one: no leading zero, below 10^8. npos when there is none.
size_t count_end(std::string_view p, size_t i) {
  if (i >= p.size() || !std::isdigit(static_cast<unsigned char>(p[i])))
    return std::string_view::npos;
  if (p[i] == '0' && i + 1 < p.size() && std::isdigit(static_cast<unsigned char>(p[i + 1]))) {
    return std::string_view::npos;
  }
  uint64_t n = 0;
  for (; i < p.size() && std::isdigit(static_cast<unsigned char>(p[i])); ++i) {
    if (n >= 100000000) return std::string_view::npos;
    n = n * 10 + static_cast<uint64_t>(p[i] - '0');
  }
  return i;
}

// The end of a counted repetition {n}, {n,} or {n,m} starting at the brace
// `i`, or npos when the brace is a literal.
size_t repetition_end(std::string_view p, size_t i) {
  size_t j = count_end(p, i + 1);
  if (j == std::string_view::npos || j >= p.size()) return std::string_view::npos;
  if (p[j] == ',') {
    ++j;
    if (j < p.size() && p[j] != '}') j = count_end(p, j);
    if (j == std::string_view::npos) return std::string_view::npos;
  }
  return j < p.size() && p[j] == '}' ? j + 1 : std::string_view::npos;
}

// The end of the bracket expression opening at `i`.
size_t bracket_end(std::string_view p, size_t i) {
  ++i;
  if (i < p.size() && p[i] == '^') ++i;
  if (i < p.size() && p[i] == ']') ++i;  // a literal ']' first
  while (i < p.size() && p[i] != ']') {
    if (p[i] == '\\') {
      i = i + 1 < p.size() ? base::next_char_offset(p, i + 1) : p.size();
      continue;
    }
    if (p[i] == '[' && i + 1 < p.size() && p[i + 1] == ':') {  // [:alpha:]
      const size_t close = p.find(":]", i + 2);
      if (close != std::string_view::npos) {
        i = close + 2;
        continue;
      }
    }
    ++i;
  }
  return i < p.size() ? i + 1 : p.size();
}

// The end of the escape starting with the backslash at `i` (not \Q).
size_t escape_end(std::string_view p, size_t i) {
  if (i + 1 >= p.size()) return p.size();
  const char e = p[i + 1];
  auto through_brace = [&](size_t from) {
    const size_t close = p.find('}', from);
    return close == std::string_view::npos ? p.size() : close + 1;
  };
  if (e == 'p' || e == 'P') {
    if (i + 2 >= p.size()) return p.size();
    return p[i + 2] == '{' ? through_brace(i + 3) : base::next_char_offset(p, i + 2);
  }
  if (e == 'x') {
    if (i + 2 < p.size() && p[i + 2] == '{') return through_brace(i + 3);
    return std::min(p.size(), i + 4);
  }
  if (e >= '0' && e <= '7') {  // up to three octal digits
    size_t j = i + 2;
    while (j < p.size() && j < i + 4 && p[j] >= '0' && p[j] <= '7') ++j;
    return j;
  }
  return base::next_char_offset(p, i + 1);
}

// Calls `visit` with each piece of `p` in order.
template <class Visit>
void for_each_piece(std::string_view p, Visit&& visit) {
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\' && i + 1 < p.size() && p[i + 1] == 'Q') {  // \Q...\E: literals
      size_t j = i + 2;
      while (j < p.size() && !(p[j] == '\\' && j + 1 < p.size() && p[j + 1] == 'E')) {
        const base::DecodedChar d = base::decode_utf8_at(p, j);
        visit(Piece{PieceKind::kLiteral, p.substr(j, d.next - j), d.ch});
        j = d.next;
      }
      i = std::min(p.size(), j + 2);
      continue;
    }
    if (c == '\\') {
      const size_t end = escape_end(p, i);
      const char e = i + 1 < p.size() ? p[i + 1] : '\0';
      PieceKind kind = PieceKind::kAtom;
      if (e == 'b' || e == 'B') kind = PieceKind::kWordBoundary;
      if (e == 'A' || e == 'z') kind = PieceKind::kSyntax;
      visit(Piece{kind, p.substr(i, end - i)});
      i = end;
      continue;
    }
    size_t end = i + 1;
    PieceKind kind = PieceKind::kSyntax;
    switch (c) {
      case '[':
        end = bracket_end(p, i);
        kind = PieceKind::kAtom;
        break;
      case '.':
        kind = PieceKind::kAtom;
        break;
      case '(':
        if (i + 1 < p.size() && p[i + 1] == '?') {  // (?flags) (?flags: (?P<name>
          const bool named = i + 2 < p.size() && p[i + 2] == 'P';
          const size_t close = p.find_first_of(named ? ">" : ":)", i + 2);
          end = close == std::string_view::npos ? p.size() : close + 1;
        }
        break;
      case ')':
      case '|':
      case '^':
      case '$':
      case '*':
      case '+':
      case '?':
        break;
      case '{':
        end = repetition_end(p, i);
        if (end == std::string_view::npos) {
          end = i + 1;
          kind = PieceKind::kLiteral;
        }
        break;
      default: {
        const base::DecodedChar d = base::decode_utf8_at(p, i);
        end = d.next;
        visit(Piece{PieceKind::kLiteral, p.substr(i, end - i), d.ch});
        i = end;
        continue;
      }
    }
    visit(Piece{kind, p.substr(i, end - i), kind == PieceKind::kLiteral ? char32_t(c) : 0});
    i = end;
  }
}

// A literal character written so that it means itself anywhere in a
// pattern.
void append_literal(std::string& out, const Piece& piece) {
  const char32_t c = piece.ch;
  if (c >= 0x80 || (c < 0x80 && std::isalnum(static_cast<int>(c)))) {
    out.append(piece.text);
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(c));
  out += buf;
}

}  // namespace

std::optional<std::string> with_unicode_perl_classes(std::string_view p) {
  std::string out;
  out.reserve(p.size() + 16);
  bool in_brackets = false;
  bool at_bracket_start = false;  // a ']' here is a literal
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\' && i + 1 < p.size()) {
      const char e = p[i + 1];
      if (e == 'Q' && !in_brackets) {  // \Q...\E is literal text
        const size_t close = p.find("\\E", i + 2);
        const size_t stop = close == std::string_view::npos ? p.size() : close + 2;
        out.append(p.substr(i, stop - i));
        i = stop;
        continue;
      }
      const std::string replacement = perl_class_replacement(e, in_brackets);
      out.append(replacement.empty() ? std::string(p.substr(i, 2)) : replacement);
      if (out.size() > kMaxRewrittenPatternSize) return std::nullopt;
      i += 2;
      at_bracket_start = false;
      continue;
    }
    if (in_brackets) {
      if (c == '[' && i + 1 < p.size() && p[i + 1] == ':') {  // [:alpha:]
        const size_t close = p.find(":]", i + 2);
        if (close != std::string_view::npos) {
          out.append(p.substr(i, close + 2 - i));
          i = close + 2;
          at_bracket_start = false;
          continue;
        }
      }
      if (c == ']' && !at_bracket_start) in_brackets = false;
      at_bracket_start = false;
      out.push_back(c);
      ++i;
      continue;
    }
    out.push_back(c);
    ++i;
    if (c == '[') {
      in_brackets = true;
      at_bracket_start = true;
      if (i < p.size() && p[i] == '^') out.push_back(p[i++]);
    }
  }
  return out;
}

bool uses_word_boundary(std::string_view pattern) {
  bool found = false;
  for_each_piece(pattern, [&](const Piece& piece) {
    found = found || piece.kind == PieceKind::kWordBoundary;
  });
  return found;
}

std::optional<std::string> with_marked_atoms(std::string_view pattern) {
  const std::string lead = {'[', kWordLeadMarker, kOtherLeadMarker, ']'};
  const std::string trail = {'[', kWordTrailMarker, kOtherTrailMarker, ']'};
  std::string out;
  out.reserve(pattern.size() * 8);
  bool too_large = false;
  for_each_piece(pattern, [&](const Piece& piece) {
    if (too_large) return;
    switch (piece.kind) {
      case PieceKind::kLiteral:
        if (piece.ch == '\n') {  // a line feed stays bare in marked text
          out += "\\n";
          break;
        }
        out += "(?:" + lead;
        append_literal(out, piece);
        out += trail + ")";
        break;
      case PieceKind::kAtom:
        // The second branch takes a bare line feed when the atom matches one
        // ((?m:$) holds only before a line feed or at the end).
        out += "(?:" + lead;
        out.append(piece.text);
        out += trail + "|(?m:$)";
        out.append(piece.text);
        out += ")";
        break;
      case PieceKind::kWordBoundary:
      case PieceKind::kSyntax:
        out.append(piece.text);
        break;
    }
    too_large = out.size() > kMaxRewrittenPatternSize;
  });
  if (too_large) return std::nullopt;
  return out;
}

std::optional<UnsupportedSyntax> first_unsupported_syntax(std::string_view pattern) {
  std::optional<UnsupportedSyntax> found;
  std::string_view previous;  // the piece before, when it is a repetition
  for_each_piece(pattern, [&](const Piece& piece) {
    if (found) return;
    const std::string_view t = piece.text;
    const size_t at = static_cast<size_t>(t.data() - pattern.data());
    const std::string_view rest = pattern.substr(at);
    // The first `length` bytes, through `close` when it comes soon after.
    auto through = [&](size_t length, char close) {
      constexpr size_t kMaxShown = 40;
      const size_t end = rest.substr(0, kMaxShown).find(close, length);
      return rest.substr(0, end == std::string_view::npos ? length : end + 1);
    };
    if (piece.kind == PieceKind::kSyntax && t.starts_with("(?")) {
      if (t.starts_with("(?=") || t.starts_with("(?!")) {
        found = UnsupportedSyntax{UnsupportedConstruct::kLookAround, rest.substr(0, 3)};
      } else if (t.starts_with("(?<=") || t.starts_with("(?<!")) {
        found = UnsupportedSyntax{UnsupportedConstruct::kLookAround, rest.substr(0, 4)};
      } else if (t.starts_with("(?>")) {
        found = UnsupportedSyntax{UnsupportedConstruct::kAtomicGroup, rest.substr(0, 3)};
      } else if (t.starts_with("(?P=")) {
        found = UnsupportedSyntax{UnsupportedConstruct::kBackreference, through(4, ')')};
      }
    } else if (piece.kind == PieceKind::kAtom && t.size() == 2 && t[0] == '\\') {
      if (t[1] >= '1' && t[1] <= '9') {  // a longer run of octal digits is an octal escape
        found = UnsupportedSyntax{UnsupportedConstruct::kBackreference, t};
      } else if (t[1] == 'k' || t[1] == 'g') {
        const char open = rest.size() > 2 ? rest[2] : '\0';
        const char close = open == '<' ? '>' : open == '{' ? '}' : open == '\'' ? '\'' : '\0';
        found = UnsupportedSyntax{UnsupportedConstruct::kBackreference,
                                  close != '\0' ? through(3, close) : t};
      }
    } else if (piece.kind == PieceKind::kSyntax && t == "+" && !previous.empty()) {
      const size_t start = static_cast<size_t>(previous.data() - pattern.data());
      found = UnsupportedSyntax{UnsupportedConstruct::kPossessive,
                                pattern.substr(start, previous.size() + 1)};
    }
    const bool repetition = piece.kind == PieceKind::kSyntax &&
                            (t == "*" || t == "+" || t == "?" || t.starts_with("{"));
    previous = repetition ? t : std::string_view();
  });
  return found;
}

}  // namespace tressa::index
