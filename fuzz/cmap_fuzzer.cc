// Fuzz target: the two CMap readers (a ToUnicode map and an embedded encoding
// CMap) over the same bytes. Both must keep a non-empty code space and stay
// within their stored-code bound.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fonts/cmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const tressa::fonts::CMap to_unicode = tressa::fonts::parse_to_unicode_cmap(bytes);
  const tressa::fonts::EncodingMap encoding = tressa::fonts::parse_encoding_cmap(bytes);
  if (to_unicode.codespace.empty() || encoding.codespace.empty()) std::abort();
  if (to_unicode.map.size() > tressa::fonts::kMaxCodesPerCMap ||
      encoding.map.size() > tressa::fonts::kMaxCodesPerCMap) {
    std::abort();
  }
  for (const auto& [code, text] : to_unicode.map) {
    if (text.empty()) std::abort();
    for (char32_t c : text) {
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
    }
  }
  return 0;
}
