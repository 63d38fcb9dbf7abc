/*
 * Checks which object is taken as the catalog and what depends on it. With no trailer, or a
 * trailer without Root, the object typed Catalog is used. A Root that names a missing object gives
 * no catalog, and so no pages and no AcroForm.
 */
#include "document/catalog.h"

#include <gtest/gtest.h>

#include "testing/pdf_writer.h"

namespace tressa::document {
namespace {

namespace obj = testing::obj;

// A catalog (2), its page tree (1) and one page (3), without a trailer.
parser::PdfDoc one_page_document() {
  parser::PdfDoc doc;
  doc.objects[{1, 0}] =
      obj::dict({{"Type", obj::name("Pages")}, {"Kids", obj::array({obj::ref(3)})}});
  doc.objects[{2, 0}] = obj::dict(
      {{"Type", obj::name("Catalog")}, {"Pages", obj::ref(1)}, {"AcroForm", obj::ref(4)}});
  doc.objects[{3, 0}] = obj::dict({{"Type", obj::name("Page")}, {"Parent", obj::ref(1)}});
  doc.objects[{4, 0}] = obj::dict({{"Fields", obj::array({})}});
  return doc;
}

TEST(Catalog, FallbackOnlyWithoutRoot) {
  parser::PdfDoc doc = one_page_document();
  EXPECT_EQ(find_catalog(doc), doc.find({2, 0}));
  EXPECT_EQ(collect_pages(doc).size(), 1u);
  EXPECT_EQ(find_acro_form(doc), doc.find({4, 0})->as_dict());
  // A trailer without Root still falls back to the Catalog-typed object.
  doc.trailer = obj::dict({{"Size", obj::num(4)}});
  EXPECT_EQ(find_catalog(doc), doc.find({2, 0}));
  doc.trailer = obj::dict({{"Root", obj::ref(9)}});  // a missing object: no fallback
  EXPECT_TRUE(collect_pages(doc).empty());
  EXPECT_EQ(find_acro_form(doc), nullptr);
  doc.trailer = obj::dict({{"Root", obj::ref(2)}});
  EXPECT_EQ(find_catalog(doc), doc.find({2, 0}));
}

}  // namespace
}  // namespace tressa::document
