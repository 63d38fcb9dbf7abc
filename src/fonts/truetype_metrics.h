// Metrics read from TrueType/OpenType font programs with FreeType: the
// advance widths of a simple font's 256 codes (through WinAnsi and the
// program's Unicode cmap subtables), ascender, descender and the scale from
// font units to text space. Serves composite fonts whose dictionary gives no
// widths, and the plausibility check of standard fonts' vertical metrics.
#ifndef TRESSA_FONTS_TRUETYPE_METRICS_H_
#define TRESSA_FONTS_TRUETYPE_METRICS_H_

#include <optional>
#include <string_view>
#include <vector>

#include "document/stream_decode.h"
#include "fonts/font_program.h"
#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::fonts {

struct TtfMetrics {
  // Advance width in font units of the glyph for each code 0 to 255 (first
  // code 0), 0 where there is none.
  std::vector<double> widths;
  double ascent = 0;       // font units
  double descent = 0;      // font units, normally negative
  double glyph_scale = 0;  // 1 / units per em
  friend bool operator==(const TtfMetrics&, const TtfMetrics&) = default;
};

// Metrics of a parsed face; nothing when its units per em is 0. Each code's
// WinAnsi character is looked up in the face's Unicode cmap subtables
// (platform 0; platform 3 encoding 1; platform 3 encoding 10 in formats 12
// and 13) in table order, the first glyph found giving the code's advance.
std::optional<TtfMetrics> build_ttf_metrics_from_face(FT_Face face);

// Metrics of the embedded TrueType program ("FontFile2" of the
// "FontDescriptor") of a font dictionary; nothing without one, or when it
// does not decode or parse. "FontFile" and "FontFile3" are not read.
std::optional<TtfMetrics> extract_ttf_metrics(const parser::PdfDoc& doc,
                                              const model::Dictionary& font,
                                              document::DecodedStreamCache& streams);

}  // namespace tressa::fonts

#endif  // TRESSA_FONTS_TRUETYPE_METRICS_H_
