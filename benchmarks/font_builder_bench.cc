// Cost of the font pieces text showing pays for: the per-glyph reading of a
// code (length, width code, width, text) for a simple and a composite font,
// the font cache's lookup of an already built font, and building a font.
#include <chrono>
#include <cstdio>
#include <string>

#include "fonts/font_builder.h"
#include "fonts/font_cache.h"
#include "fonts/resolved_font.h"

namespace {

using namespace tressa;
using namespace tressa::document;
using namespace tressa::fonts;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Builds a dictionary by calling set() once per pair, in list order.
model::Dictionary D(std::initializer_list<std::pair<std::string, model::Object>> entries) {
  model::Dictionary dict;
  for (const auto& [key, value] : entries) dict.set(key, value);
  return dict;
}

// A composite font with 2000 single-code W entries (sorted copy present) and
// a ToUnicode map of 2000 codes, as in a typical embedded CJK subset.
model::Dictionary composite_font() {
  // W gets, per CID, the code cid * 3 followed by a one-element width array of 500 + cid % 300.
  // For example, cid = 1 gives 3 [501], and the codes run 3, 6, ..., 6000.
  model::Array w;
  for (int64_t cid = 1; cid <= 2000; ++cid) {
    w.emplace_back(cid * 3);
    model::Array width;
    width.emplace_back(int64_t{500 + cid % 300});
    w.emplace_back(std::move(width));
  }
  // The CMap text declares the 0000..FFFF code space, then maps each code cid * 3 to 0x4E00 + cid.
  // For example, <0003> <4E01>.
  std::string cmap = "begincodespacerange <0000> <FFFF> endcodespacerange\nbeginbfchar\n";
  // Each entry formats to 12 characters plus a newline and the terminating NUL, well inside 32
  // bytes.
  char entry[32];
  for (int cid = 1; cid <= 2000; ++cid) {
    std::snprintf(entry, sizeof entry, "<%04X> <%04X>\n", cid * 3, 0x4E00 + cid);
    cmap += entry;
  }
  cmap += "endbfchar\n";
  model::Dictionary descendant = D({{"W", model::Object(std::move(w))}});
  return D({{"Subtype", model::Object(model::Name{"Type0"})},
            {"Encoding", model::Object(model::Name{"Identity-H"})},
            {"ToUnicode", model::Object(model::Stream{cmap, model::Dictionary{}})},
            {"DescendantFonts", model::Object(model::Array{model::Object(descendant)})}});
}

// Per code, it reads the code, adds its scaled width and the length of its text to `total`, then
// advances by code.length. Returning the total keeps the work from being discarded.
double glyph_loop(const ResolvedFont& font, const std::string& shown, size_t repeats) {
  std::u32string text;
  double total = 0;
  for (size_t r = 0; r < repeats; ++r) {
    std::string_view rest = shown;
    while (!rest.empty()) {
      const CharCode code = read_char_code(font, rest);
      total += glyph_width(font, width_code(font, code)) * font.glyph_scale;
      code_text(font, code, text);
      total += static_cast<double>(text.size());
      rest.remove_prefix(code.length);
    }
  }
  return total;
}

void bench_glyphs(const char* what, const ResolvedFont& font, const std::string& shown) {
  constexpr size_t kRepeats = 20'000;
  const auto start = Clock::now();
  const double sink = glyph_loop(font, shown, kRepeats);
  const double s = seconds_since(start);
  size_t codes = 0;
  // A separate untimed pass counts the codes in `shown`, so the elapsed time can be divided per
  // glyph.
  for (std::string_view rest = shown; !rest.empty(); ++codes) {
    rest.remove_prefix(read_char_code(font, rest).length);
  }
  std::printf("%s: %.1f ns/glyph (checksum %.0f)\n", what, s * 1e9 / (codes * kRepeats), sink);
}

}  // namespace

int main() {
  parser::PdfDoc doc;
  DecodedStreamCache cache;

  const model::Dictionary simple = D({{"BaseFont", model::Object(model::Name{"Helvetica"})},
                                      {"Encoding", model::Object(model::Name{"WinAnsiEncoding"})}});
  const model::Dictionary composite = composite_font();

  auto start = Clock::now();
  constexpr int kBuilds = 200;
  // All 200 builds share `doc` and `cache`, so the average includes whatever reuse the cache
  // gives.
  for (int i = 0; i < kBuilds; ++i) resolve_font(doc, composite, cache);
  std::printf("build composite font (2000 widths, 2000 ToUnicode codes): %.1f us\n",
              seconds_since(start) * 1e6 / kBuilds);

  const ResolvedFont simple_font = resolve_font(doc, simple, cache);
  const ResolvedFont composite_metrics = resolve_font(doc, composite, cache);
  std::string latin;
  // 200 bytes cycling through printable ASCII, 32 to 126.
  for (int i = 0; i < 200; ++i) latin += static_cast<char>(32 + i % 95);
  std::string cjk;
  for (int i = 0; i < 200; ++i) {
    // The code is always a multiple of 3 from 3 to 6000, so every glyph hits a W entry and a
    // ToUnicode entry. It is written high byte first; for example, i = 1 gives 114, which becomes
    // the bytes 0x00 0x72.
    const int code = 3 * (1 + (i * 37) % 2000);
    cjk += static_cast<char>(code >> 8);
    cjk += static_cast<char>(code & 0xFF);
  }
  bench_glyphs("simple font glyph", simple_font, latin);
  bench_glyphs("composite font glyph", composite_metrics, cjk);

  FontCache fonts;
  const model::Object resources = model::Object(
      D({{"Font",
          model::Object(D({{"F1", model::Object(simple)}, {"F2", model::Object(composite)}}))}}));
  FontNameIndex& names = fonts.names_for(&resources);
  // Both fonts are built once before timing, so the timed loop only measures lookups of fonts
  // already in the cache.
  fonts.ensure_font(doc, cache, &resources, names, "F1");
  fonts.ensure_font(doc, cache, &resources, names, "F2");
  constexpr size_t kLookups = 10'000'000;
  size_t sum = 0;
  start = Clock::now();
  for (size_t i = 0; i < kLookups; ++i)
    sum += *fonts.ensure_font(doc, cache, &resources, names, i & 1 ? "F1" : "F2");
  std::printf("font cache lookup of a built font: %.1f ns (checksum %zu)\n",
              seconds_since(start) * 1e9 / kLookups, sum);
  return 0;
}
