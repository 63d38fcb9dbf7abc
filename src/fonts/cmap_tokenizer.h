// The token level of CMap streams (ToUnicode maps and embedded encoding
// CMaps): a tokenizer that splits the stream into hexadecimal strings,
// brackets and bare words, the conversion of a hexadecimal string token into
// bytes, and the UTF-16BE decoding of destination strings.
#ifndef TRESSA_FONTS_CMAP_TOKENIZER_H_
#define TRESSA_FONTS_CMAP_TOKENIZER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tressa::fonts {

// Reads tokens from CMap stream bytes, which must outlive the tokenizer.
// White space is 0x09, 0x0A, 0x0C, 0x0D and 0x20 (NUL is not white space).
struct CMapTokenizer {
  std::string_view bytes;
  size_t pos = 0;

  // The next token as UTF-8 text (ill-formed byte sequences replaced by
  // U+FFFD), or nothing at the end of the bytes:
  //  - "<" up to and including the next ">" (or the rest of the bytes), so
  //    "<<" in a header gives one token that runs to the first ">";
  //  - "[" together with the white space directly after it;
  //  - "]" alone;
  //  - otherwise everything up to the next white space, "[" or "]".
  std::optional<std::string> next();
};

// The bytes of a hexadecimal string token. After trimming Unicode white
// space, the token must start with "<" and end with ">"; otherwise the result
// is empty. The characters between the brackets are taken two at a time: a
// pair of hexadecimal digits (or "+" and one digit) gives one byte, any other
// pair is dropped whole, and a last unpaired character is ignored. So "<0041>"
// gives 00 41 and "<41 42>" gives 41 only.
std::string parse_hex_token(std::string_view token);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_CMAP_TOKENIZER_H_
