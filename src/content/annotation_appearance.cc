/*
 * Draws the text of a page's annotations after the page content. collect_annotation_jobs turns
 * each annotation into a job. The job holds its appearance stream's key, resources, box and
 * placing matrix, and, for a widget, the field dictionary and rectangle.
 * process_annotation_appearances then decodes each appearance and runs it through run_page_stream,
 * charging the nested-run budget. It lays out the field value instead when the form needs
 * appearances, when there is no appearance, when decoding fails, or when the appearance paints no
 * text or pictures.
 */
#include "content/annotation_appearance.h"

#include <algorithm>
#include <utility>

#include "document/annotations.h"
#include "document/page_tree.h"
#include "tokenizer/lexer.h"

namespace tressa::content {
namespace {

using model::Object;

// Whether a content stream shows text, draws an XObject or an inline image,
// or paints a shading.
bool shows_text_or_pictures(std::string_view content) {
  // Only keywords are inspected, with no operand checks, and the scan stops at the first match.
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

}  // namespace

geometry::Matrix appearance_ctm(const geometry::Matrix& m,
                                const std::optional<geometry::Rect>& annotation_rect,
                                const std::optional<geometry::Rect>& appearance_box) {
  // Without both a rectangle and a box, the factors stay 1 and 0 and the result equals m.
  double sx = 1, sy = 1, tx = 0, ty = 0;
  if (annotation_rect && appearance_box) {
    const geometry::Rect& r = *annotation_rect;
    // The box as the appearance matrix places it is what the rectangle
    // receives.
    const geometry::Rect b = geometry::transform_rect(m, *appearance_box);
    const double box_width = b.max_x - b.min_x;
    const double box_height = b.max_y - b.min_y;
    // A box of zero width or height leaves that axis unscaled rather than dividing by zero.
    sx = box_width == 0 ? 1 : (r.max_x - r.min_x) / box_width;
    sy = box_height == 0 ? 1 : (r.max_y - r.min_y) / box_height;
    // If the mapped box spans x 0..100 and the rectangle x 50..250, then sx = 2 and tx = 50, so x
    // 0 lands at 50 and x 100 at 250.
    tx = r.min_x - b.min_x * sx;
    ty = r.min_y - b.min_y * sy;
  }
  // This is m followed by the scale and shift: m's own translation is scaled, then moved so that
  // the mapped box's corner meets the rectangle's corner.
  return geometry::Matrix{m.a * sx, m.b * sy, m.c * sx, m.d * sy, m.e * sx + tx, m.f * sy + ty};
}

std::vector<AnnotationJob> collect_annotation_jobs(const parser::PdfDoc& doc,
                                                   const model::Dictionary& page) {
  std::vector<AnnotationJob> jobs;
  for (const document::Annotation& annotation : document::page_annotations(doc, page)) {
    AnnotationJob& job = jobs.emplace_back();
    if (annotation.widget) {
      job.widget = annotation.dict;
      job.widget_rect = *annotation.rect;
    }
    // A widget without an appearance still keeps its job, so that its field value can be shown.
    if (!annotation.appearance) continue;
    job.key = annotation.appearance->key;
    job.stream_object = annotation.appearance->object;
    const model::Dictionary& dict = annotation.appearance->stream->dict;
    job.resources = doc.get(dict, "Resources");
    job.box = document::get_rect(doc, dict, "BBox");
    job.ctm = appearance_ctm(matrix_from_object(doc.get(dict, "Matrix")), annotation.rect, job.box);
  }
  return jobs;
}

bool form_needs_appearances(const parser::PdfDoc& doc, const model::Dictionary* acro_form) {
  // Only a value equal to true counts.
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
  // One font set is shared by every field value laid out on this page.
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
    // When appearances must be rebuilt, or there is no appearance, the field value comes first. If
    // the widget yields no value, an existing appearance still runs.
    if ((rebuild_fields || !job.key) && show_field(job)) continue;
    if (!job.key) continue;
    const document::DecodedBytes bytes =
        context.streams.decode_stream(context.doc, *job.key, nested_run_decode_limit(guards));
    if (!bytes) {
      show_field(job);
      continue;
    }
    const std::string_view content = *bytes;
    // Once the budget is spent, the loop ends and the remaining annotations are skipped.
    if (!guards.charge_nested_run(content.size())) break;
    // Copies are taken so each appearance starts from its own matrix and the page clip, not from
    // whatever the previous run left behind.
    geometry::Matrix ctm = job.ctm;
    std::optional<geometry::Rect> clip = page_clip;
    // A Form reached from the appearance that is the appearance itself is
    // not run a second time.
    guards.active_forms.push_back(job.stream_object);
    run_page_stream(context, job.resources ? job.resources : page_resources, content, ctm, clip,
                    job.box);
    // Popping restores the list of active forms before the next job.
    guards.active_forms.pop_back();
    // An empty appearance (at most a border and a background) leaves the
    // field's value to the viewer.
    if (job.widget && !shows_text_or_pictures(content)) show_field(job);
  }
}

}  // namespace tressa::content
