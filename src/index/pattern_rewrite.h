// Rewrites of a pattern before it is compiled: the Perl classes made
// Unicode-aware, and, for patterns that test word boundaries, the form that
// runs over marked text (marked_text.h) so that \b and \B test Unicode word
// characters. Also finds the constructs of other regex dialects that the
// engine lacks, to name them when it rejects a pattern.
#ifndef TRESSA_INDEX_PATTERN_REWRITE_H_
#define TRESSA_INDEX_PATTERN_REWRITE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tressa::index {

inline constexpr size_t kMaxRewrittenPatternSize = size_t{1} << 20;

// Rewrites the Perl classes \d \D \w \W \s \S, inside and outside brackets,
// into Unicode classes: \d = \p{Nd}, \w = [\p{L}\p{M}\p{Nd}\p{Pc}], \s = the
// White_Space characters. Escaped backslashes and \Q...\E stay literal.
// Absent when the result would exceed kMaxRewrittenPatternSize bytes (a
// negated class inside brackets is spelled out as several kilobytes of
// ranges).
std::optional<std::string> with_unicode_perl_classes(std::string_view pattern);

// Whether `pattern` has \b or \B outside brackets and \Q...\E.
bool uses_word_boundary(std::string_view pattern);

// `pattern`, which the engine accepts, rewritten to run over marked text:
// every atom that consumes one character X (a literal, an escape, a dot, a
// bracket expression, \p{...}) becomes (?:[lead markers]X[trail markers]),
// and also matches a bare line feed when X does; groups, alternation,
// repetition, flags, anchors, \b and \B stay as they are, so capture groups
// keep their numbers and names. Absent when the result would exceed
// kMaxRewrittenPatternSize bytes.
std::optional<std::string> with_marked_atoms(std::string_view pattern);

// Constructs of other regex dialects that RE2 syntax lacks.
enum class UnsupportedConstruct {
  kLookAround,     // (?=...) (?!...) (?<=...) (?<!...)
  kBackreference,  // \1 to \9, (?P=name), \k<name>, \g{1}
  kPossessive,     // *+ ++ ?+ {n,m}+
  kAtomicGroup,    // (?>...)
};

struct UnsupportedSyntax {
  UnsupportedConstruct construct;
  // The construct as the pattern writes it, from its first character: the
  // opening of a group ("(?<="), an escape with the name it refers to
  // ("\k<total>"), a quantifier with its "+" ("{2,3}+").
  std::string_view text;
};

// The first such construct in `pattern`, outside brackets and \Q...\E.
std::optional<UnsupportedSyntax> first_unsupported_syntax(std::string_view pattern);

}  // namespace tressa::index

#endif  // TRESSA_INDEX_PATTERN_REWRITE_H_
