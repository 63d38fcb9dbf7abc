// A page's resources with one of each kind of font, XObject, graphics state
// and colour space that content interpretation reads, in a small in-memory
// document: the fixed environment of the content-stream fuzz target, and of
// tests that need more than the one font of extraction_fixtures.h.
#ifndef TRESSA_TESTING_RESOURCE_FIXTURE_H_
#define TRESSA_TESTING_RESOURCE_FIXTURE_H_

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::testing {

// Fonts: /F1 fixed_width_font(); /F2 Type0 Identity-H with a ToUnicode map
// (<0001> A, <0002> a supplementary character, <0010>-<0020> a-q); /F3 Type0
// with an embedded encoding CMap (one- and two-byte codes) and overlapping
// width ranges; /F4 Helvetica-Bold, MacRoman with Differences; /F5 a Type 3
// font (FontMatrix 0.01) with Differences.
// XObjects: Forms /X1 and /X2 that invoke each other, image /Im.
// ExtGState /G1 (Tr 3, ca 0.5) and /G2 (TR 7, CA 0); ColorSpace /C1
// (ICCBased, N 4) and /C2 (DeviceRGB).
struct ResourceFixture {
  parser::PdfDoc doc;  // holds the streams and Forms the resources refer to
  model::Object resources;
};

ResourceFixture make_resource_fixture();

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_RESOURCE_FIXTURE_H_
