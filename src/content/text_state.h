// The small records shared by the content-stream interpreter, text showing
// and the visibility test: the text state that `q` saves and `Q` restores
// and one painted (filled) area.
#ifndef TRESSA_CONTENT_TEXT_STATE_H_
#define TRESSA_CONTENT_TEXT_STATE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "content/color.h"
#include "geometry/geometry.h"

namespace tressa::content {

// The interpreter's text state, one plain value: copied whole on `q`
// (text matrices, colour and font index included) and restored on `Q`.
struct TextState {
  // Index into the font list of the extraction's FontCache; cleared
  // by `Tf` and resolved again lazily when still absent.
  std::optional<size_t> font;
  std::optional<double> fill_alpha;      // ExtGState `ca`; unset acts as 1.0
  std::optional<double> stroke_alpha;    // ExtGState `CA`
  std::optional<Rgb> fill_color;         // unset: unknown (e.g. a pattern)
  std::optional<std::string> font_name;  // the resource name given to `Tf`
  double font_size = 12.0;
  double char_spacing = 0;            // Tc
  double word_spacing = 0;            // Tw
  double horizontal_scaling = 100;    // Tz, in percent
  double leading = 0;                 // TL
  double rise = 0;                    // Ts
  int64_t render_mode = 0;            // Tr
  geometry::Matrix text_matrix;       // Tm
  geometry::Matrix text_line_matrix;  // Tlm
  ColorSpaceKind fill_color_space = ColorSpaceKind::Gray;
  // The fill colour that shown characters report as their style: black at
  // first and after selecting a device space, unset while the space is one
  // whose colours are not converted (a pattern, a separation). Kept apart
  // from `fill_color`, which the visibility rules read.
  std::optional<Rgb> style_color = Rgb{0, 0, 0};
  // ExtGState `BM` is Normal (or Compatible) and `SMask` is None: what is
  // painted with alpha 1 hides what lies under it.
  bool normal_blend = true;
  bool soft_masked = false;
  // The clip rectangle is the clip itself, not the box of a clipping path of
  // another shape, and so are the Form boxes in `form_bounds`.
  bool clip_is_rect = true;
  // The page-space intersection of the boxes (BBox) of the Forms being run,
  // which clip what they paint; absent outside Forms.
  std::optional<geometry::Rect> form_bounds;
};

// One filled area in page space, in painting order. The luminance is present
// when the fill colour was known when the area was filled. Besides filled
// paths, images (a background of unknown colour, or for a stencil mask of
// the fill colour) and shadings (unknown, over the clip) are recorded.
struct PaintedFill {
  std::optional<double> luminance;
  geometry::Rect rect;
};

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_TEXT_STATE_H_
