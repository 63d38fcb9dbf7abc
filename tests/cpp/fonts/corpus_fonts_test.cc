// Resolves every font of every page (and of the form XObjects the pages
// reach) in the shared corpus of real-world and damaged PDFs, with and
// without reading its embedded program, and checks that no resolved font
// carries metrics that would break text showing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/catalog.h"
#include "fonts/font_cache.h"
#include "model/object.h"
#include "parser/parser.h"
#include "parser/pdf_doc.h"
#include "testing/corpus.h"

namespace tressa::fonts {
using namespace tressa::document;

namespace {

using model::Dictionary;
using model::Object;

// Tries the passwords in turn and returns the first document that parses. An unencrypted entry
// gets a single attempt with no password; an encrypted one tries its user password and then its
// owner password.
std::optional<parser::PdfDoc> open_entry(const testing::CorpusEntry& entry,
                                         const std::string& bytes) {
  std::vector<std::optional<std::string_view>> passwords = {std::nullopt};
  if (entry.encrypted != "none") {
    passwords = {std::string_view(entry.user_password), std::string_view(entry.owner_password)};
  }
  for (const auto& password : passwords) {
    parser::ParseResult result = parser::Parser(bytes).parse_with_password(password);
    // Any result that does not hold a PdfDoc counts as a failed attempt. The document is moved out
    // because `result` ends with this iteration.
    if (auto* doc = std::get_if<parser::PdfDoc>(&result)) return std::move(*doc);
  }
  return std::nullopt;
}

// `fonts` counts check_font calls, so each resolved font adds two: once as built and once after
// its program is read.
struct Tally {
  size_t resources = 0;
  size_t fonts = 0;
  std::vector<std::string> odd;
};

void check_font(const ResolvedFont& font, const std::string& where, Tally& tally) {
  ++tally.fonts;
  // Only a zero or non-finite scale and a NaN ascent or descent are reported; an infinite ascent
  // or descent passes.
  if (!std::isfinite(font.glyph_scale) || font.glyph_scale == 0 || std::isnan(font.ascent) ||
      std::isnan(font.descent)) {
    tally.odd.push_back(where + ": scale " + std::to_string(font.glyph_scale) + " ascent " +
                        std::to_string(font.ascent) + " descent " + std::to_string(font.descent));
  }
}

// Resolves every font of `resources` through a fresh font cache, then
// queues the resources of the form XObjects it names (each object once).
void resolve_all_fonts(const parser::PdfDoc& doc, const Object& resources, const std::string& where,
                       DecodedStreamCache& cache, std::set<model::ObjectId>& seen_forms,
                       std::vector<Object>& pending, Tally& tally) {
  // Resources may arrive as a reference, so the value is resolved first. A value that is not a
  // dictionary is skipped without being counted.
  const Object& resolved = doc.resolve(resources);
  const Dictionary* dict = resolved.as_dict();
  if (!dict) return;
  ++tally.resources;
  // Each resource dictionary gets its own font cache, so its name index is built only against this
  // dictionary's /Font entries.
  FontCache fonts_built;
  FontNameIndex& names = fonts_built.names_for(&resolved);
  if (const Dictionary* fonts = doc.get_dict(*dict, "Font")) {
    for (const auto& [name, value] : fonts->entries) {
      std::optional<size_t> index = fonts_built.ensure_font(doc, cache, &resolved, names, name);
      if (index) {
        // A second ensure_font for the same name must return the cached index rather than build
        // the font again.
        EXPECT_EQ(fonts_built.ensure_font(doc, cache, &resolved, names, name), index);
        check_font(fonts_built.fonts[*index], where + " /" + name, tally);
        // With its program read, as a shown code may ask.
        fonts_built.read_program(doc, cache, *index);
        EXPECT_FALSE(fonts_built.fonts[*index].program_pending);
        check_font(fonts_built.fonts[*index], where + " /" + name + " (program read)", tally);
      }
    }
  }
  const Dictionary* xobjects = doc.get_dict(*dict, "XObject");
  if (!xobjects) return;
  for (const auto& [name, value] : xobjects->entries) {
    const model::Reference* ref = value.as_reference();
    // Only referenced XObjects are followed, and only once each. `seen_forms` lives for the whole
    // document, so a form shared by several pages, or one that reaches itself, is not visited
    // again.
    if (!ref || !seen_forms.insert(ref->id()).second) continue;
    const model::Stream* form = doc.resolve(value).as_stream();
    if (!form) continue;
    // Only the form's own Resources are queued; a form without them adds nothing.
    if (const Object* form_resources = form->dict.find("Resources")) {
      pending.push_back(*form_resources);
    }
  }
}

TEST(CorpusFonts, EveryFontResolvesWithSaneMetrics) {
  if (!testing::corpus_dir()) GTEST_SKIP() << "corpus absent";
  Tally tally;
  size_t documents = 0;
  for (const testing::CorpusEntry& entry : testing::corpus_entries()) {
    std::optional<std::string> bytes = testing::read_file(entry.path);
    if (!bytes) continue;
    std::optional<parser::PdfDoc> doc = open_entry(entry, *bytes);
    if (!doc) continue;  // encryption this system does not implement
    ++documents;
    // The decoded-stream cache is shared by every page of one document.
    DecodedStreamCache cache;
    std::set<model::ObjectId> seen_forms;
    const std::vector<Object> pages = collect_pages(*doc);
    for (size_t i = 0; i < pages.size(); ++i) {
      const Dictionary* page = pages[i].as_dict();
      const Object* resources = page ? page->find("Resources") : nullptr;
      if (!resources) continue;
      // `pending` is a stack: resolve_all_fonts pushes form resources onto it, and the loop runs
      // until none remain. Fonts found in forms keep this page's label.
      std::vector<Object> pending = {*resources};
      const std::string where = entry.relative_path + " page " + std::to_string(i + 1);
      while (!pending.empty()) {
        Object next = std::move(pending.back());
        pending.pop_back();
        resolve_all_fonts(*doc, next, where, cache, seen_forms, pending, tally);
      }
    }
  }
  // Problems are reported only after the whole corpus has run, so one run lists every bad font.
  for (const std::string& odd : tally.odd) ADD_FAILURE() << odd;
  // These two checks stop the test from passing when no document opened or no font was found.
  EXPECT_GT(documents, 0u);
  EXPECT_GT(tally.fonts, 0u);
  std::printf("%zu documents, %zu resource dictionaries, %zu fonts\n", documents, tally.resources,
              tally.fonts);
}

}  // namespace
}  // namespace tressa::fonts
