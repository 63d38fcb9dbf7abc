/*
 * Reads a page's Annots array into Annotation records and resolves each one's normal appearance
 * stream. An appearance-state dictionary is followed by the state taken from AS, the field value
 * V, or Off. find_stream resolves references through doc.resolve, stops at kMaxAppearanceDepth and
 * keeps a visited list against cycles. page_annotations keeps entries that have an appearance or
 * are widgets with a rectangle.
 */
#include "document/annotations.h"

#include <algorithm>
#include <string>

#include "document/page_tree.h"

namespace tressa::document {
namespace {

using model::Object;

// Depth-limited search with a visited set, so that state dictionaries that
// refer to each other cost at most one visit each. In a state dictionary
// only `state` is looked at: a state with no stream shows nothing.
std::optional<AppearanceStream> find_stream(const parser::PdfDoc& doc, const Object& value,
                                            std::optional<std::string_view> state, int depth,
                                            std::vector<const Object*>& visited) {
  // The unresolved `value` is returned as the key, so a stream reached through a reference is
  // keyed by that reference.
  const Object& target = doc.resolve(value);
  if (const model::Stream* stream = target.as_stream()) {
    return AppearanceStream{stream, &target, &value};
  }
  const model::Dictionary* states = target.as_dict();
  // Without a state, a state dictionary selects nothing.
  if (!states || !state || depth >= kMaxAppearanceDepth) return std::nullopt;
  // The visited list holds at most kMaxAppearanceDepth entries, so a linear search suffices.
  if (std::find(visited.begin(), visited.end(), &target) != visited.end()) return std::nullopt;
  visited.push_back(&target);
  // The raw entry is taken, since it may be a reference; the recursive call resolves it.
  const Object* entry = states->find(*state);
  if (!entry) return std::nullopt;
  // The same state name is passed down, so each nested dictionary is indexed by it too.
  return find_stream(doc, *entry, state, depth + 1, visited);
}

std::optional<std::string_view> name_value(const parser::PdfDoc& doc, const model::Dictionary* dict,
                                           std::string_view key) {
  // A missing dictionary, key or non-name value gives nullopt.
  const Object* value = dict ? doc.get(*dict, key) : nullptr;
  const std::string* name = value ? value->as_name() : nullptr;
  if (!name) return std::nullopt;
  return std::string_view(*name);
}

std::optional<AppearanceStream> normal_appearance(const parser::PdfDoc& doc,
                                                  const model::Dictionary& annotation) {
  const model::Dictionary* ap = doc.get_dict(annotation, "AP");
  if (!ap || ap->empty()) return std::nullopt;
  const Object* normal = ap->find("N");
  if (!normal) return std::nullopt;
  // The N entry read as a dictionary serves only to check that V names one of its states.
  return resolve_appearance_stream(doc, *normal,
                                   appearance_state(doc, annotation, doc.get_dict(*ap, "N")));
}

}  // namespace

std::optional<std::string_view> appearance_state(const parser::PdfDoc& doc,
                                                 const model::Dictionary& annotation,
                                                 const model::Dictionary* states) {
  // AS wins even if the state dictionary lacks that entry. find_stream then finds no stream.
  if (auto state = name_value(doc, &annotation, "AS")) return state;
  // A widget without AS shows the state its field's value names (on the
  // widget, or on its field one level up), and otherwise the off state.
  std::optional<std::string_view> value = name_value(doc, &annotation, "V");
  if (!value) value = name_value(doc, doc.get_dict(annotation, "Parent"), "V");
  // For example, V /Yes with an N dictionary holding Yes gives Yes. If N holds only Off, or there
  // is no V, the result is Off.
  if (value && states && states->find(*value)) return value;
  return std::string_view("Off");
}

std::optional<AppearanceStream> resolve_appearance_stream(const parser::PdfDoc& doc,
                                                          const Object& value,
                                                          std::optional<std::string_view> state) {
  std::vector<const Object*> visited;
  return find_stream(doc, value, state, 0, visited);
}

std::vector<Annotation> page_annotations(const parser::PdfDoc& doc, const model::Dictionary& page) {
  std::vector<Annotation> annotations;
  const model::Array* annots = doc.get_array(page, "Annots");
  if (!annots || annots->empty()) return annotations;
  // Longer arrays are cut at the cap.
  const size_t count = std::min(annots->size(), kMaxAnnotationsPerPage);
  for (size_t i = 0; i < count; ++i) {
    const model::Dictionary* dict = doc.get_dict(*annots, i);
    // Entries that are not dictionaries, or are empty, are skipped.
    if (!dict || dict->empty()) continue;
    Annotation annotation;
    annotation.dict = dict;
    annotation.rect = get_rect(doc, *dict, "Rect");
    const Object* subtype = doc.get(*dict, "Subtype");
    // Without a rectangle an annotation is never a widget, whatever its FT or Subtype.
    annotation.widget =
        annotation.rect && (dict->find("FT") || (subtype && subtype->is_name("Widget")));
    annotation.appearance = normal_appearance(doc, *dict);
    // Annotations with neither an appearance nor widget status are dropped.
    if (annotation.appearance || annotation.widget) annotations.push_back(annotation);
  }
  return annotations;
}

}  // namespace tressa::document
