/*
 * Scans every object of the document for a Type 3 font dictionary with CharProcs or CharProc, no
 * ToUnicode and a non-empty Differences array in its Encoding. It reports true at the first name
 * in such an array that is neither plain ASCII letters nor a uni or u hex name. Elements that do
 * not resolve to a name, such as the codes between names, are passed over.
 */
#include "extract/obfuscated_text.h"

#include <algorithm>
#include <string>

namespace tressa::extract {
namespace {

using model::Object;

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool all_hex(std::string_view s) { return std::all_of(s.begin(), s.end(), is_hex_digit); }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The Differences array of a Type 3 font dictionary that could hide its
// text, or nullptr when the font cannot count as obfuscated.
const model::Array* type3_differences(const parser::PdfDoc& doc, const model::Dictionary& font) {
  if (font.empty()) return nullptr;
  const Object* subtype = font.find("Subtype");
  if (subtype == nullptr || !subtype->is_name("Type3")) return nullptr;
  if (font.find("CharProcs") == nullptr && font.find("CharProc") == nullptr) return nullptr;
  if (font.find("ToUnicode") != nullptr) return nullptr;
  // An Encoding that get_dict does not give as a non-empty dictionary rules the font out.
  const model::Dictionary* encoding = doc.get_dict(font, "Encoding");
  if (encoding == nullptr || encoding->empty()) return nullptr;
  const model::Array* array = doc.get_array(*encoding, "Differences");
  return array != nullptr && !array->empty() ? array : nullptr;
}

}  // namespace

bool is_suspicious_glyph_name(std::string_view name) {
  // An empty name fails this test and, having no prefix either, ends up suspicious.
  if (!name.empty() && std::all_of(name.begin(), name.end(), is_ascii_letter)) return false;
  // uni plus exactly four hex digits, e.g. uni00E9; uni00E9F has eight characters and fails both
  // this and the next test.
  if ((name.starts_with("uni") || name.starts_with("UNI")) && name.size() == 7 &&
      all_hex(name.substr(3))) {
    return false;
  }
  // u plus four to six hex digits, e.g. u1F600 with five.
  if ((name.starts_with('u') || name.starts_with('U')) && name.size() >= 5 && name.size() <= 7 &&
      all_hex(name.substr(1))) {
    return false;
  }
  return true;
}

bool obfuscated_type3_text_present(const parser::PdfDoc& doc) {
  for (const auto& [id, object] : doc.objects) {
    const model::Dictionary* font = object.as_dict();
    if (font == nullptr) continue;
    const model::Array* differences = type3_differences(doc, *font);
    if (differences == nullptr) continue;
    for (const Object& element : *differences) {
      const std::string* name = doc.resolve(element).as_name();
      if (name != nullptr && is_suspicious_glyph_name(*name)) return true;
    }
  }
  return false;
}

}  // namespace tressa::extract
