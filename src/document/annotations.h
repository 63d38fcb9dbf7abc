// A page's annotations as the document holds them: each annotation's
// rectangle, whether it is the widget of a form field, and the stream of its
// normal appearance. Content interpretation runs those streams after the
// page content (content/annotation_appearance.h); the work bounds weigh them
// before any page runs (extract/page_work_limits.h).
#ifndef TRESSA_DOCUMENT_ANNOTATIONS_H_
#define TRESSA_DOCUMENT_ANNOTATIONS_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "geometry/geometry.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::document {

// Annotations read per page; the rest of a longer Annots array is ignored.
inline constexpr size_t kMaxAnnotationsPerPage = 16384;
// Appearance-state dictionaries nest one level in practice; deeper nesting
// is followed this far.
inline constexpr int kMaxAppearanceDepth = 4;

// An appearance stream: the stream object and the value it was reached
// through (a reference, or the stream itself), which keys its decoding.
struct AppearanceStream {
  const model::Stream* stream = nullptr;
  const model::Object* object = nullptr;  // the stream object
  const model::Object* key = nullptr;
};

// The stream of an appearance entry as a viewer picks it: a stream (a
// reference looked up once), or, for an appearance-state dictionary, the
// stream of its entry `state`. Nothing when the state has no stream (a
// check box whose AS is Off and that only draws its on state shows
// nothing), when `state` is absent, or for any other value.
std::optional<AppearanceStream> resolve_appearance_stream(
    const parser::PdfDoc& doc, const model::Object& value,
    std::optional<std::string_view> state = std::nullopt);

// The appearance state an annotation is drawn in: its AS; without one, the
// name its value V holds (on the annotation, or on its parent field) when
// `states` (its appearance-state dictionary) has it, and otherwise Off.
std::optional<std::string_view> appearance_state(const parser::PdfDoc& doc,
                                                 const model::Dictionary& annotation,
                                                 const model::Dictionary* states);

// One annotation that shows something or may: it has a normal appearance,
// or it is a widget (it names a field type, or its Subtype is Widget) with a
// rectangle, whose field value may stand for a missing appearance.
struct Annotation {
  const model::Dictionary* dict = nullptr;
  std::optional<geometry::Rect> rect;          // Rect, read with get_rect
  bool widget = false;                         // a widget with a rectangle
  std::optional<AppearanceStream> appearance;  // the normal appearance (AP N)
};

// The annotations of `page` that show something or may, in annotation
// order, from the first kMaxAnnotationsPerPage entries of its Annots array
// that are non-empty dictionaries.
std::vector<Annotation> page_annotations(const parser::PdfDoc& doc, const model::Dictionary& page);

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_ANNOTATIONS_H_
