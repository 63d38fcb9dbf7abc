/*
 * Builds a two-page invoice PDF with PdfWriter and add_page_tree. The text lines carry amounts,
 * negatives in parentheses, dates in several formats and non-ASCII bytes, and the second page is
 * rotated by 90.
 */
#include "testing/invoice_document.h"

#include "testing/pdf_writer.h"

namespace tressa::testing {

std::string invoice_document() {
  const auto line = [](int y, const char* text) {
    // Each line is its own BT/ET block at x 72 in font /F1 at size 11, with the text placed in a
    // literal string.
    return "BT /F1 11 Tf 72 " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
  };
  PageDescription first, second;
  first.contents = {line(740, "Invoice No. 2024-0042   Date: 12/31/2020") +
                    line(700, "Item      Qty   Price     Amount") +
                    line(680, "Widget    3     1,234.50  3,703.50") +
                    line(660, "Gadget    12    (99.00)   -1,188.00") +
                    line(620, "Total due: 2,515.50 EUR  caf\xe9 na\xefve")};
  second.contents = {line(700, "Terms: net 30 days from 01-15-21") + line(680, "Page 2 of 2")};
  second.extra.set("Rotate", obj::num(90));
  PdfWriter writer;
  const uint32_t catalog = add_page_tree(writer, {first, second});
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

}  // namespace tressa::testing
