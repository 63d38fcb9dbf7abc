// The document catalog and what is found through it: the page list (the page
// tree flattened, see walk_page_tree) and the interactive form (AcroForm).
#ifndef TRESSA_DOCUMENT_CATALOG_H_
#define TRESSA_DOCUMENT_CATALOG_H_

#include <vector>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::document {

// The document catalog: the trailer's Root (looked up once), or, only when
// the trailer has no Root, the first object in (number, generation) order
// that is a Catalog dictionary with a Pages entry. nullptr when there is none.
const model::Object* find_catalog(const parser::PdfDoc& doc);

// The page dictionaries in document order (see walk_page_tree); empty when
// the catalog or its page tree is missing.
std::vector<model::Object> collect_pages(const parser::PdfDoc& doc);

// The catalog's AcroForm dictionary (looked up once), or nullptr.
const model::Dictionary* find_acro_form(const parser::PdfDoc& doc);

}  // namespace tressa::document

#endif  // TRESSA_DOCUMENT_CATALOG_H_
