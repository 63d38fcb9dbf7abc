#include "extract/page_interpretation.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "content/annotation_appearance.h"
#include "content/content_interpreter.h"
#include "document/page_streams.h"
#include "document/page_tree.h"
#include "filters/flate.h"

namespace tressa::extract {
namespace {

using model::Object;
using ObjectIdSet = std::unordered_set<model::ObjectId, model::ObjectIdHash>;

// The bytes of the page's content streams, each followed by a newline, so
// that an operator split across two streams is not glued together; at most
// `max_bytes` of them, and no stream is inflated past the room left. A
// stream of this page alone is decoded without the cache: caching every page
// of a long document would hold all of them in memory.
std::string page_content(const parser::PdfDoc& doc, const model::Dictionary& page,
                         document::DecodedStreamCache& streams, const ObjectIdSet& shared,
                         uint64_t max_bytes) {
  std::string content;
  document::for_each_content_part(doc, page, [&](const Object& part) {
    if (content.size() >= max_bytes) return;
    const uint64_t room = max_bytes - content.size();
    const auto limit = static_cast<size_t>(std::min<uint64_t>(room, filters::kMaxInflatedSize));
    const model::Reference* ref = part.as_reference();
    if (ref && shared.contains(ref->id())) {
      const document::DecodedBytes bytes = streams.decode_stream(doc, part, limit);
      if (!bytes) return;
      content.append(*bytes, 0, std::min(bytes->size(), limit));
    } else {
      std::optional<std::string> owned = document::decode_stream(doc, part, limit);
      if (!owned) return;
      if (content.empty() && owned->size() < room) {
        content = std::move(*owned);
      } else {
        content.append(*owned, 0, std::min(owned->size(), limit));
      }
    }
    if (content.size() < max_bytes) content.push_back('\n');
  });
  return content;
}

}  // namespace

void interpret_page(const parser::PdfDoc& doc, uint64_t page_index, const model::Dictionary& page,
                    text::BlockAccumulator& accumulator,
                    text::LargeImageDiagnosticsAccumulator* large_images, fonts::FontCache& fonts,
                    document::DecodedStreamCache& streams, const PageWorkLimits& limits,
                    bool ocr_layer) {
  std::optional<geometry::Rect> page_clip;
  if (const Object* crop = doc.get(page, "CropBox")) page_clip = document::parse_rect(*crop);
  std::optional<geometry::Rect> page_rect;
  if (large_images) page_rect = document::effective_page_box_from_dict(doc, page);
  const Object* resources = doc.get(page, "Resources");

  content::ContentGuards guards(limits.budget(page_index));
  content::CoveredTextFilter page_text(accumulator);
  const content::PageContentContext context{doc,     page_index, page_rect, large_images, fonts,
                                            streams, page_text,  guards,    ocr_layer};
  const std::string content =
      page_content(doc, page, streams, limits.shared_contents, guards.content_bytes_left);
  guards.content_bytes_left -= content.size();
  geometry::Matrix ctm = geometry::Matrix::identity();
  std::optional<geometry::Rect> clip = page_clip;
  content::run_page_stream(context, resources, content, ctm, clip);
  content::process_annotation_appearances(context, page, resources, page_clip, limits.acro_form);
  page_text.finish_page();
}

}  // namespace tressa::extract
