#include "document/page_tree.h"

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>

namespace tressa::document {
namespace {

using model::Dictionary;
using model::Object;

// The inheritable attributes in the order they are handled.
constexpr const char* kInheritableKeys[] = {"Resources", "MediaBox", "CropBox", "Rotate"};
constexpr size_t kInheritableCount = std::size(kInheritableKeys);

// The effective inheritable values for a subtree. The pointers borrow from the
// document, from the walked node or from the caller's inherited values, all of
// which outlive the walk.
using Inherited = std::array<const Object*, kInheritableCount>;

struct PendingNode {
  const Object* node;
  Inherited inherited;
};

// Rounds halves away from zero and saturates at the int64 range; NaN gives 0.
int64_t saturating_round(double value) {
  if (std::isnan(value)) return 0;
  double r = std::round(value);
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (r >= kTwoTo63) return std::numeric_limits<int64_t>::max();
  if (r <= -kTwoTo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// 90, 180 or 270 for a rotation that reduces to one of them, else 0.
int normalize_rotation(int64_t degrees) {
  int64_t r = degrees % 360;
  if (r < 0) r += 360;
  return (r == 90 || r == 180 || r == 270) ? static_cast<int>(r) : 0;
}

int rotation_of(const Object* rotate) {
  if (!rotate) return 0;
  if (auto i = rotate->as_integer()) return normalize_rotation(*i);
  if (auto* d = rotate->get_if<double>()) return normalize_rotation(saturating_round(*d));
  return 0;
}

// The page dictionary of leaf `node` with its effective values filled in.
Object make_page(const Dictionary& node, const Inherited& effective) {
  Dictionary page = node;
  for (size_t i = 0; i < kInheritableCount; ++i) {
    if (effective[i] && !page.find(kInheritableKeys[i]))
      page.set(kInheritableKeys[i], *effective[i]);
  }
  page.set("Rotate", Object(int64_t{rotation_of(page.find("Rotate"))}));
  return Object(std::move(page));
}

double clamp_to(double value, double high) {
  return base::max_num(0.0, base::min_num(value, high));
}

}  // namespace

void walk_page_tree(const parser::PdfDoc& doc, const Object& node,
                    std::optional<Object> inherited_resources,
                    std::optional<Object> inherited_media_box,
                    std::optional<Object> inherited_crop_box,
                    std::optional<Object> inherited_rotate, std::vector<Object>& pages) {
  auto ptr = [](const std::optional<Object>& o) { return o ? &*o : nullptr; };
  std::vector<PendingNode> stack;
  stack.push_back({&node,
                   {ptr(inherited_resources), ptr(inherited_media_box), ptr(inherited_crop_box),
                    ptr(inherited_rotate)}});
  // Intermediate nodes already walked. Walking one again would loop (a kid
  // that leads back to an ancestor) or multiply pages without bound (a subtree
  // shared at every level), so each is walked once. A page object listed twice
  // is still a page twice: only nodes with kids are remembered, so the page
  // count stays bounded by the number of Kids entries in the file.
  std::unordered_set<model::ObjectId, model::ObjectIdHash> walked;

  while (!stack.empty()) {
    PendingNode item = stack.back();
    stack.pop_back();
    const Dictionary* dict = doc.resolve(*item.node).as_dict();
    if (!dict) continue;
    const Object* type = dict->find("Type");
    const bool is_page = type && type->is_name("Page");
    if (const auto* ref = item.node->as_reference(); ref && !is_page) {
      if (!walked.insert(ref->id()).second) continue;
    }

    Inherited effective = item.inherited;
    for (size_t i = 0; i < kInheritableCount; ++i) {
      if (const Object* value = doc.get(*dict, kInheritableKeys[i])) effective[i] = value;
    }
    if (is_page) {
      pages.push_back(make_page(*dict, effective));
      continue;
    }
    const Object* kids = dict->find("Kids");
    const model::Array* kid_list = kids ? kids->as_array() : nullptr;
    if (!kid_list) continue;
    // Pushed in reverse so that the first kid is walked first.
    for (auto it = kid_list->rbegin(); it != kid_list->rend(); ++it) {
      stack.push_back({&*it, effective});
    }
  }
}

std::optional<geometry::Rect> effective_page_box_from_dict(const parser::PdfDoc& doc,
                                                           const Dictionary& page) {
  if (page.empty()) return std::nullopt;
  if (const Object* crop = doc.get(page, "CropBox")) return parse_rect(*crop);
  if (const Object* media = doc.get(page, "MediaBox")) return parse_rect(*media);
  return std::nullopt;
}

std::optional<geometry::Rect> parse_rect(const Object& object) {
  const model::Array* array = object.as_array();
  if (!array || array->size() < 4) return std::nullopt;
  double v[4];
  for (size_t i = 0; i < 4; ++i) {
    auto number = (*array)[i].as_number();
    if (!number) return std::nullopt;
    v[i] = *number;
  }
  return geometry::Rect{base::min_num(v[0], v[2]), base::min_num(v[1], v[3]),
                        base::max_num(v[0], v[2]), base::max_num(v[1], v[3])};
}

std::optional<geometry::Rect> get_rect(const parser::PdfDoc& doc, const Dictionary& dict,
                                       std::string_view key) {
  const model::Array* array = doc.get_array(dict, key);
  if (!array || array->size() < 4) return std::nullopt;
  double v[4];
  for (size_t i = 0; i < 4; ++i) {
    auto number = doc.get_number(*array, i);
    if (!number) return std::nullopt;
    v[i] = *number;
  }
  return geometry::Rect{base::min_num(v[0], v[2]), base::min_num(v[1], v[3]),
                        base::max_num(v[0], v[2]), base::max_num(v[1], v[3])};
}

PageGeometry page_geometry(std::optional<geometry::Rect> box, int64_t rotation, double offset) {
  PageGeometry g;
  g.offset = offset;
  g.rotation = normalize_rotation(rotation);
  if (box && std::isfinite(box->min_x) && std::isfinite(box->min_y) && std::isfinite(box->max_x) &&
      std::isfinite(box->max_y)) {
    double w = base::max_num(0.0, box->max_x - box->min_x);
    double h = base::max_num(0.0, box->max_y - box->min_y);
    // Finite corners far apart can still overflow the size.
    if (std::isfinite(w) && std::isfinite(h)) {
      g.box_min_x = box->min_x;
      g.box_min_y = box->min_y;
      g.box_width = w;
      g.box_height = h;
    }
  }
  bool swapped = g.rotation == 90 || g.rotation == 270;
  g.display_width = swapped ? g.box_height : g.box_width;
  g.display_height = swapped ? g.box_width : g.box_height;
  return g;
}

std::vector<PageGeometry> page_geometries(const parser::PdfDoc& doc,
                                          std::span<const Object> pages) {
  std::vector<PageGeometry> out;
  out.reserve(pages.size());
  double offset = 0;
  for (const Object& page : pages) {
    const Dictionary* dict = page.as_dict();
    std::optional<geometry::Rect> box;
    int64_t rotation = 0;
    if (dict) {
      box = effective_page_box_from_dict(doc, *dict);
      const Object* rotate = dict->find("Rotate");
      rotation = rotate ? rotate->as_integer().value_or(0) : 0;
    }
    out.push_back(page_geometry(box, rotation, offset));
    offset += out.back().display_height;
  }
  return out;
}

geometry::Rectangle page_rectangle(const PageGeometry& page) {
  return geometry::Rectangle{page.offset, 0.0, page.offset + page.display_height,
                             page.display_width};
}

geometry::Rectangle document_rect(const geometry::Rect& box, uint64_t page_index,
                                  std::span<const PageGeometry> pages) {
  geometry::Rectangle n =
      geometry::extents(geometry::Rectangle{box.min_y, box.min_x, box.max_y, box.max_x});
  if (page_index >= pages.size()) return n;
  const PageGeometry& g = pages[page_index];
  double dx[2] = {n.left - g.box_min_x, n.right - g.box_min_x};
  double dy[2] = {n.top - g.box_min_y, n.bottom - g.box_min_y};
  double u[2], v[2];
  for (int i = 0; i < 2; ++i) {
    switch (g.rotation) {
      case 90:
        u[i] = dy[i];
        v[i] = g.box_width - dx[i];
        break;
      case 180:
        u[i] = g.box_width - dx[i];
        v[i] = g.box_height - dy[i];
        break;
      case 270:
        u[i] = g.box_height - dy[i];
        v[i] = dx[i];
        break;
      default:
        u[i] = dx[i];
        v[i] = dy[i];
        break;
    }
  }
  double u_low = clamp_to(base::min_num(u[0], u[1]), g.display_width);
  double u_high = clamp_to(base::max_num(u[0], u[1]), g.display_width);
  double v_low = clamp_to(base::min_num(v[0], v[1]), g.display_height);
  double v_high = clamp_to(base::max_num(v[0], v[1]), g.display_height);
  double page_bottom = g.offset + g.display_height;
  return geometry::Rectangle{page_bottom - v_high, u_low, page_bottom - v_low, u_high};
}

}  // namespace tressa::document
