// Annotation appearance streams: the text of filled-in form fields, stamps
// and free-text notes lives in the normal appearance streams of a page's
// annotations (document/annotations.h finds them). After the page content,
// each such stream is interpreted as one more content stream, placed on the
// page by its matrix and its fitting into the annotation rectangle, and its
// text joins the page's blocks. Text and choice fields whose appearance a
// viewer would build itself show their value instead (form_field_text.h).
#ifndef TRESSA_CONTENT_ANNOTATION_APPEARANCE_H_
#define TRESSA_CONTENT_ANNOTATION_APPEARANCE_H_

#include <optional>
#include <vector>

#include "content/content_interpreter.h"
#include "content/form_field_text.h"
#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::content {

// One annotation to draw. Its appearance stream, when it has one: the value
// that reaches it (which keys its decoding), the stream object, its
// resources and the matrix that places it on the page; it is decoded when
// it runs, no further than the page's work budget can pay for. A widget
// with a rectangle also keeps both, so that the value of its field can be
// laid out when the form asks for new appearances, or when the widget has
// no appearance or an empty one (its value is read only then).
struct AnnotationJob {
  const model::Object* key = nullptr;            // a reference, or the stream itself; or null
  const model::Object* stream_object = nullptr;  // the appearance stream
  const model::Object* resources = nullptr;
  geometry::Matrix ctm;
  std::optional<geometry::Rect> box;  // the appearance's BBox, in its own space
  const model::Dictionary* widget = nullptr;
  geometry::Rect widget_rect;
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

// Whether the interactive form asks viewers to build the appearances of its
// fields (NeedAppearances true).
bool form_needs_appearances(const parser::PdfDoc& doc, const model::Dictionary* acro_form);

// Runs the normal appearance streams of `page`'s annotations, each with a
// fresh copy of `page_clip` and the page's resources when it has none, and
// lays out the values of the fields whose appearance a viewer would build.
// `acro_form` (the document's interactive form, may be null) gives the
// fields' defaults.
void process_annotation_appearances(const PageContentContext& context,
                                    const model::Dictionary& page,
                                    const model::Object* page_resources,
                                    const std::optional<geometry::Rect>& page_clip,
                                    const model::Dictionary* acro_form = nullptr);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_ANNOTATION_APPEARANCE_H_
