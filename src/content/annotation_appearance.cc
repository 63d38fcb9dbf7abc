#include "content/annotation_appearance.h"

#include <algorithm>
#include <utility>

#include "document/page_tree.h"
#include "tokenizer/lexer.h"

namespace tressa::content {
namespace {

using model::Object;

// Depth-limited search with a visited set, so that state dictionaries that
// refer to each other cost at most one visit each.
std::optional<AppearanceStream> find_stream(const parser::PdfDoc& doc, const Object& value,
                                            std::optional<std::string_view> preferred, int depth,
                                            std::vector<const Object*>& visited) {
  const Object& target = doc.resolve(value);
  if (const model::Stream* stream = target.as_stream()) {
    return AppearanceStream{stream, &value};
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

// Whether a content stream shows text, draws an XObject or an inline image,
// or paints a shading.
bool shows_text_or_pictures(std::string_view content) {
  tokenizer::Lexer lexer(content);
  while (std::optional<tokenizer::Token> token = lexer.next_token()) {
    const tokenizer::Keyword* keyword = token->get_if<tokenizer::Keyword>();
    if (!keyword) continue;
    switch (keyword->kind) {
      case tokenizer::KeywordKind::Tj:
      case tokenizer::KeywordKind::TJ:
      case tokenizer::KeywordKind::quote:
      case tokenizer::KeywordKind::double_quote:
      case tokenizer::KeywordKind::Do:
      case tokenizer::KeywordKind::BI:
      case tokenizer::KeywordKind::sh:
        return true;
      default:
        break;
    }
  }
  return false;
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

std::optional<AnnotationJob> job_for_annotation(const parser::PdfDoc& doc,
                                                const model::Dictionary& annotation) {
  const std::optional<geometry::Rect> rect = document::get_rect(doc, annotation, "Rect");
  AnnotationJob job;
  const Object* subtype = doc.get(annotation, "Subtype");
  if (rect && (annotation.find("FT") || (subtype && subtype->is_name("Widget")))) {
    job.widget = &annotation;
    job.widget_rect = *rect;
  }
  std::optional<AppearanceStream> found = normal_appearance(doc, annotation);
  if (!found) {
    if (job.widget) return job;
    return std::nullopt;
  }

  job.key = found->key;
  job.stream_object = &doc.resolve(*found->key);

  const model::Dictionary& dict = found->stream->dict;
  job.resources = doc.get(dict, "Resources");
  const std::optional<geometry::Rect> box = document::get_rect(doc, dict, "BBox");
  job.ctm = appearance_ctm(matrix_from_object(doc.get(dict, "Matrix")), rect, box);
  return job;
}

}  // namespace

std::optional<AppearanceStream> resolve_appearance_stream(
    const parser::PdfDoc& doc, const Object& value,
    std::optional<std::string_view> preferred_state) {
  std::vector<const Object*> visited;
  return find_stream(doc, value, preferred_state, 0, visited);
}

geometry::Matrix appearance_ctm(const geometry::Matrix& m,
                                const std::optional<geometry::Rect>& annotation_rect,
                                const std::optional<geometry::Rect>& appearance_box) {
  double sx = 1, sy = 1, tx = 0, ty = 0;
  if (annotation_rect && appearance_box) {
    const geometry::Rect& r = *annotation_rect;
    // The box as the appearance matrix places it is what the rectangle
    // receives.
    const geometry::Rect b = geometry::transform_rect(m, *appearance_box);
    const double box_width = b.max_x - b.min_x;
    const double box_height = b.max_y - b.min_y;
    sx = box_width == 0 ? 1 : (r.max_x - r.min_x) / box_width;
    sy = box_height == 0 ? 1 : (r.max_y - r.min_y) / box_height;
    tx = r.min_x - b.min_x * sx;
    ty = r.min_y - b.min_y * sy;
  }
  return geometry::Matrix{m.a * sx, m.b * sy, m.c * sx, m.d * sy, m.e * sx + tx, m.f * sy + ty};
}

std::vector<AnnotationJob> collect_annotation_jobs(const parser::PdfDoc& doc,
                                                   const model::Dictionary& page) {
  std::vector<AnnotationJob> jobs;
  const model::Array* annots = doc.get_array(page, "Annots");
  if (!annots || annots->empty()) return jobs;
  const size_t count = std::min(annots->size(), kMaxAnnotationsPerPage);
  for (size_t i = 0; i < count; ++i) {
    const model::Dictionary* annotation = doc.get_dict(*annots, i);
    if (!annotation || annotation->empty()) continue;
    if (std::optional<AnnotationJob> job = job_for_annotation(doc, *annotation)) {
      jobs.push_back(std::move(*job));
    }
  }
  return jobs;
}

bool form_needs_appearances(const parser::PdfDoc& doc, const model::Dictionary* acro_form) {
  return doc.get_bool(acro_form, "NeedAppearances") == true;
}

void process_annotation_appearances(const PageContentContext& context,
                                    const model::Dictionary& page,
                                    const model::Object* page_resources,
                                    const std::optional<geometry::Rect>& page_clip,
                                    const model::Dictionary* acro_form) {
  std::vector<AnnotationJob> jobs = collect_annotation_jobs(context.doc, page);
  if (jobs.empty()) return;
  const bool rebuild_fields = form_needs_appearances(context.doc, acro_form);
  FieldFonts field_fonts;
  // Lays out the job's field value, if it has one; false when it has none.
  auto show_field = [&](const AnnotationJob& job) {
    if (!job.widget) return false;
    const std::optional<FieldValue> value = read_field_value(context.doc, *job.widget, acro_form);
    if (!value) return false;
    show_field_value(context, *value, job.widget_rect, page_clip, field_fonts);
    return true;
  };
  ContentGuards& guards = context.guards;
  for (const AnnotationJob& job : jobs) {
    if ((rebuild_fields || !job.key) && show_field(job)) continue;
    if (!job.key) continue;
    const document::DecodedBytes bytes =
        context.streams.decode_stream(context.doc, *job.key, nested_run_decode_limit(guards));
    if (!bytes) {
      show_field(job);
      continue;
    }
    const std::string_view content = *bytes;
    if (!guards.charge_nested_run(content.size())) break;
    geometry::Matrix ctm = job.ctm;
    std::optional<geometry::Rect> clip = page_clip;
    // A Form reached from the appearance that is the appearance itself is
    // not run a second time.
    guards.active_forms.push_back(job.stream_object);
    process_page_content_with_blocks(context, job.resources ? job.resources : page_resources,
                                     content, ctm, clip);
    guards.active_forms.pop_back();
    // An empty appearance (at most a border and a background) leaves the
    // field's value to the viewer.
    if (job.widget && !shows_text_or_pictures(content)) show_field(job);
  }
}

}  // namespace tressa::content
