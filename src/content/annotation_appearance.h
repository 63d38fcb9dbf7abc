// Annotation appearance streams: the text of filled-in form fields, stamps
// and free-text notes lives in the normal appearance streams of a page's
// annotations. After the page content, each such stream is interpreted as
// one more content stream, placed on the page by its matrix and its fitting
// into the annotation rectangle, and its text joins the page's blocks.
#ifndef TRESSA_CONTENT_ANNOTATION_APPEARANCE_H_
#define TRESSA_CONTENT_ANNOTATION_APPEARANCE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_interpreter.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::content {

// Annotations read per page; the rest of a longer Annots array is ignored.
inline constexpr size_t kMaxAnnotationsPerPage = 16384;
// Appearance-state dictionaries nest one level in practice; deeper nesting
// is followed this far.
inline constexpr int kMaxAppearanceDepth = 4;

// An appearance stream and the value it was reached through (a reference, or
// the stream itself), which keys its decoding.
struct AppearanceStream {
  const model::Stream* stream = nullptr;
  const model::Object* key = nullptr;
};

// The stream of an appearance entry: a stream (a reference looked up once),
// or, for an appearance-state dictionary, the stream of one of its states:
// `preferred_state` (the annotation's AS) when it yields one, else the first
// state in name order that does. Nothing for any other value.
std::optional<AppearanceStream> resolve_appearance_stream(
    const parser::PdfDoc& doc, const model::Object& value,
    std::optional<std::string_view> preferred_state = std::nullopt);

// One appearance stream to run: the value that reaches it (which keys its
// decoding), the stream object, its resources and the matrix that places it
// on the page. It is decoded when it runs, no further than the page's work
// budget can pay for.
struct AnnotationJob {
  const model::Object* key = nullptr;            // a reference, or the stream itself
  const model::Object* stream_object = nullptr;  // the appearance stream
  const model::Object* resources = nullptr;
  geometry::Matrix ctm;
};

// The appearance matrix followed by the fitting of the appearance box into
// the annotation rectangle (no fitting when either is missing): the box is
// mapped by the matrix, and the bounding box of the result is scaled and
// moved onto the rectangle, so that the matrix's translation has no effect
// and a rotation turns the content within the rectangle.
geometry::Matrix appearance_ctm(const geometry::Matrix& appearance_matrix,
                                const std::optional<geometry::Rect>& annotation_rect,
                                const std::optional<geometry::Rect>& appearance_box);

// The jobs of a page's annotations, in annotation order.
std::vector<AnnotationJob> collect_annotation_jobs(const parser::PdfDoc& doc,
                                                   const model::Dictionary& page);

// Runs the normal appearance streams of `page`'s annotations, each with a
// fresh copy of `page_clip` and the page's resources when it has none.
void process_annotation_appearances(const PageContentContext& context,
                                    const model::Dictionary& page,
                                    const model::Object* page_resources,
                                    const std::optional<geometry::Rect>& page_clip);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_ANNOTATION_APPEARANCE_H_
