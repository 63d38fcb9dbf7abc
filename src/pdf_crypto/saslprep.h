// SASLprep (RFC 4013), the stringprep (RFC 3454) profile for user names and
// passwords, which the AES-256 revisions of the Standard security handler
// apply to passwords. Unassigned code points are allowed, as for queries.
#ifndef TRESSA_PDF_CRYPTO_SASLPREP_H_
#define TRESSA_PDF_CRYPTO_SASLPREP_H_

#include <optional>
#include <string>
#include <string_view>

namespace tressa::pdf_crypto {

// `text` prepared with SASLprep: non-ASCII spaces mapped to U+0020, the
// characters commonly mapped to nothing dropped, NFKC (over the characters
// Unicode 3.2 assigns, as stringprep specifies; the others are kept as they
// are), then checked. Nothing when the result holds a prohibited character
// or breaks the bidi rule (right-to-left characters together with
// left-to-right ones, or not at both ends).
std::optional<std::u32string> saslprep(std::u32string_view text);

// `password` prepared with SASLprep as UTF-8; nullopt when it is not valid
// UTF-8 or SASLprep refuses it.
std::optional<std::string> saslprep_utf8(std::string_view password);

}  // namespace tressa::pdf_crypto

#endif  // TRESSA_PDF_CRYPTO_SASLPREP_H_
