// Fuzz target: the two CMap readers (a ToUnicode map and an embedded encoding
// CMap) over the same bytes. Both must keep a non-empty code space, stay
// within their code bound and hold sorted, disjoint runs.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fonts/cmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const tressa::fonts::CMap to_unicode = tressa::fonts::parse_to_unicode_cmap(bytes);
  const tressa::fonts::EncodingMap encoding = tressa::fonts::parse_encoding_cmap(bytes);
  if (to_unicode.codespace.empty() || encoding.codespace.empty()) std::abort();
  if (to_unicode.size() > tressa::fonts::kMaxCodesPerCMap ||
      encoding.size() > tressa::fonts::kMaxCodesPerCMap) {
    std::abort();
  }
  // Runs are sorted and disjoint, and every code finds its own run.
  for (const auto* runs : {&to_unicode.runs, &encoding.runs}) {
    for (size_t i = 0; i < runs->size(); ++i) {
      const tressa::fonts::CodeRun& run = (*runs)[i];
      if (run.high < run.low || (i > 0 && (*runs)[i - 1].high >= run.low)) std::abort();
      if (tressa::fonts::find_in_runs(*runs, run.high) != run.first + (run.high - run.low)) {
        std::abort();
      }
    }
  }
  // Every text is scalar values: a run of characters neither reaches the
  // surrogates nor passes U+10FFFF (checked at its ends, so that a map of
  // 2^18 codes costs no more than its runs).
  auto scalar = [](char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); };
  for (const tressa::fonts::CodeRun& run : to_unicode.runs) {
    if (run.first >= tressa::fonts::CMap::kTextValue) {
      if (run.low != run.high) std::abort();
      to_unicode.with_text(run.low, [&](std::u32string_view text) {
        if (text.empty()) std::abort();
        for (char32_t c : text) {
          if (!scalar(c)) std::abort();
        }
      });
      continue;
    }
    const uint64_t last = uint64_t{run.first} + (run.high - run.low);
    if (!scalar(run.first) || last > 0x10FFFF || (run.first < 0xD800 && last >= 0xD800)) {
      std::abort();
    }
  }
  return 0;
}
