// Tokens of PDF syntax, shared by the document parser and the content-stream
// interpreter: values, delimiters and keywords.
//
// A Keyword is a KeywordKind plus, for KeywordKind::Other only, the text of
// the word. Code that dispatches on operators switches on `kind` (a one-byte
// enum) and never compares strings:
//
//   if (auto* kw = token.get_if<Keyword>()) {
//     switch (kw->kind) {
//       case KeywordKind::Tj: ...
//       case KeywordKind::Other: /* kw->other holds the word */ ...
//     }
//   }
//
// The enumerators are spelled like the operators they stand for; the few
// operators that are not valid identifiers are spelled out (`f_star` for f*,
// `quote` for ', `double_quote` for "). The enumeration order is fixed:
// 0 to 5 are the file-structure words, 6 to 78 the content-stream operators.
#ifndef TRESSA_TOKENIZER_TOKEN_H_
#define TRESSA_TOKENIZER_TOKEN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/variant_value.h"

namespace tressa::tokenizer {

enum class KeywordKind : uint8_t {
  // File structure.
  obj,
  endobj,
  stream,
  endstream,
  trailer,
  R,
  // Graphics state.
  q,
  Q,
  cm,
  w,
  J,
  j,
  M,
  d,
  ri,
  i,
  gs,
  // Path construction.
  m,
  l,
  c,
  v,
  y,
  h,
  re,
  // Path painting and clipping.
  S,
  s,
  f,
  F,
  f_star,
  B,
  B_star,
  b,
  b_star,
  n,
  W,
  W_star,
  // Colour.
  CS,
  cs,
  SC,
  SCN,
  sc,
  scn,
  G,
  g,
  RG,
  rg,
  K,
  k,
  // Shading.
  sh,
  // Text.
  BT,
  ET,
  Tc,
  Tw,
  Tz,
  TL,
  Tf,
  Tr,
  Ts,
  Td,
  TD,
  Tm,
  T_star,
  Tj,
  TJ,
  quote,
  double_quote,
  // Type 3 glyphs.
  d0,
  d1,
  // Inline images.
  BI,
  ID,
  EI,
  // Marked content.
  MP,
  DP,
  BMC,
  BDC,
  EMC,
  // Compatibility.
  BX,
  EX,
  // XObjects.
  Do,
  // Any other word; its text is in Keyword::other.
  Other,
};

inline constexpr int kKeywordKindCount = static_cast<int>(KeywordKind::Other) + 1;

// The table text of a keyword kind; empty for Other.
std::string_view keyword_kind_text(KeywordKind kind);

// The keyword kind whose text is exactly `word`, or nullopt (Other).
std::optional<KeywordKind> lookup_keyword_kind(std::string_view word);

// True for the content-stream operators (q through Do).
inline bool is_operator_kind(KeywordKind kind) {
  return kind >= KeywordKind::q && kind <= KeywordKind::Do;
}

struct Keyword {
  KeywordKind kind = KeywordKind::Other;
  std::string other;  // the word's text when kind is Other, else empty

  // The keyword's text (for Other, its carried text).
  std::string_view as_str() const;
  friend bool operator==(const Keyword&, const Keyword&) = default;
};

// True exactly when `text` is one of the 73 content-stream operators.
bool is_content_stream_operator_str(std::string_view text);

// Payload-free tokens.
struct NullToken {
  friend bool operator==(const NullToken&, const NullToken&) = default;
};
struct DictStart {
  friend bool operator==(const DictStart&, const DictStart&) = default;
};
struct DictEnd {
  friend bool operator==(const DictEnd&, const DictEnd&) = default;
};
struct ArrayStart {
  friend bool operator==(const ArrayStart&, const ArrayStart&) = default;
};
struct ArrayEnd {
  friend bool operator==(const ArrayEnd&, const ArrayEnd&) = default;
};

// A parenthesised string, escapes applied.
struct LiteralString {
  std::string bytes;
  friend bool operator==(const LiteralString&, const LiteralString&) = default;
};
// A <hex> string, decoded.
struct HexString {
  std::string bytes;
  friend bool operator==(const HexString&, const HexString&) = default;
};
// A /Name without the slash, #xx escapes applied, valid UTF-8.
struct NameToken {
  std::string text;
  friend bool operator==(const NameToken&, const NameToken&) = default;
};

// One lexer token. Booleans are `bool`, integers `int64_t`, reals `double`.
struct Token : base::VariantValue<Token, NullToken, bool, int64_t, double, LiteralString, HexString,
                                  NameToken, Keyword, DictStart, DictEnd, ArrayStart, ArrayEnd> {
  using VariantValue::VariantValue;

  // True when this is the keyword `kind` (never true for Other).
  bool is_keyword(KeywordKind kind) const {
    auto* kw = get_if<Keyword>();
    return kw && kw->kind == kind && kind != KeywordKind::Other;
  }
  std::optional<int64_t> as_integer() const {
    if (auto* v = get_if<int64_t>()) return *v;
    return std::nullopt;
  }

  friend bool operator==(const Token&, const Token&) = default;
};

}  // namespace tressa::tokenizer

#endif  // TRESSA_TOKENIZER_TOKEN_H_
