// A small fixed document for index queries: two pages of invoice-like text
// (numbers with separators, negative amounts, dates in two forms, accented
// words), the second page rotated. The index fuzz target queries it.
#ifndef TRESSA_TESTING_INVOICE_DOCUMENT_H_
#define TRESSA_TESTING_INVOICE_DOCUMENT_H_

#include <string>

namespace tressa::testing {

std::string invoice_document();

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_INVOICE_DOCUMENT_H_
