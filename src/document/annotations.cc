#include "document/annotations.h"

#include <algorithm>
#include <string>

#include "document/page_tree.h"

namespace tressa::document {
namespace {

using model::Object;

// Depth-limited search with a visited set, so that state dictionaries that
// refer to each other cost at most one visit each.
std::optional<AppearanceStream> find_stream(const parser::PdfDoc& doc, const Object& value,
                                            std::optional<std::string_view> preferred, int depth,
                                            std::vector<const Object*>& visited) {
  const Object& target = doc.resolve(value);
  if (const model::Stream* stream = target.as_stream()) {
    return AppearanceStream{stream, &target, &value};
  }
  const model::Dictionary* states = target.as_dict();
  if (!states || depth >= kMaxAppearanceDepth) return std::nullopt;
  if (std::find(visited.begin(), visited.end(), &target) != visited.end()) return std::nullopt;
  visited.push_back(&target);
  if (preferred) {
    if (const Object* state = states->find(*preferred)) {
      if (auto found = find_stream(doc, *state, std::nullopt, depth + 1, visited)) return found;
    }
  }
  std::vector<const std::string*> names;
  names.reserve(states->size());
  for (const auto& [name, state] : states->entries) names.push_back(&name);
  std::sort(names.begin(), names.end(),
            [](const std::string* a, const std::string* b) { return *a < *b; });
  for (const std::string* name : names) {
    if (auto found = find_stream(doc, *states->find(*name), std::nullopt, depth + 1, visited)) {
      return found;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> appearance_state(const model::Dictionary& annotation) {
  const Object* state = annotation.find("AS");
  const std::string* name = state ? state->as_name() : nullptr;
  if (!name) return std::nullopt;
  return std::string_view(*name);
}

std::optional<AppearanceStream> normal_appearance(const parser::PdfDoc& doc,
                                                  const model::Dictionary& annotation) {
  const model::Dictionary* ap = doc.get_dict(annotation, "AP");
  if (!ap || ap->empty()) return std::nullopt;
  const Object* normal = ap->find("N");
  if (!normal) return std::nullopt;
  return resolve_appearance_stream(doc, *normal, appearance_state(annotation));
}

}  // namespace

std::optional<AppearanceStream> resolve_appearance_stream(
    const parser::PdfDoc& doc, const Object& value,
    std::optional<std::string_view> preferred_state) {
  std::vector<const Object*> visited;
  return find_stream(doc, value, preferred_state, 0, visited);
}

std::vector<Annotation> page_annotations(const parser::PdfDoc& doc, const model::Dictionary& page) {
  std::vector<Annotation> annotations;
  const model::Array* annots = doc.get_array(page, "Annots");
  if (!annots || annots->empty()) return annotations;
  const size_t count = std::min(annots->size(), kMaxAnnotationsPerPage);
  for (size_t i = 0; i < count; ++i) {
    const model::Dictionary* dict = doc.get_dict(*annots, i);
    if (!dict || dict->empty()) continue;
    Annotation annotation;
    annotation.dict = dict;
    annotation.rect = get_rect(doc, *dict, "Rect");
    const Object* subtype = doc.get(*dict, "Subtype");
    annotation.widget =
        annotation.rect && (dict->find("FT") || (subtype && subtype->is_name("Widget")));
    annotation.appearance = normal_appearance(doc, *dict);
    if (annotation.appearance || annotation.widget) annotations.push_back(annotation);
  }
  return annotations;
}

}  // namespace tressa::document
