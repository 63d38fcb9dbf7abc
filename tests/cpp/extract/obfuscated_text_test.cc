#include "extract/obfuscated_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa::extract {
namespace {

using model::Array;
using model::Dictionary;
using model::Name;
using model::Object;
using model::Reference;

TEST(GlyphNames, SuspiciousOrNot) {
  // Names made only of letters pass, even uniGGGG. A name with digits passes only in the forms
  // shown: uni plus four hex digits, or u or U plus four or five hex digits.
  for (const char* plain : {"space", "A", "uni00E9", "UNIabcd", "u1F600", "U1F60", "uFFFFF",
                            "Eacute", "g", "uniGGGG"}) {
    EXPECT_FALSE(is_suspicious_glyph_name(plain)) << plain;
  }
  // Each of these fails: a digit tail on a letter, the empty name, a uni form with three or five
  // digits or a non-hex digit, a u form that is too short, too long or not hex, and any dot or
  // underscore.
  for (const char* odd : {"g12", "", "uni00E", "uni00E9a", "uni00G9", "u12", "u12345678", "u12G4",
                          "a.sc", "_", "one_two", "C0"}) {
    EXPECT_TRUE(is_suspicious_glyph_name(odd)) << odd;
  }
}

// Builds a Differences array that starts at code 32 and is followed by one Name per glyph. With no
// glyphs, the array holds only the number.
Object names(std::vector<std::string> glyphs) {
  Array a{Object(int64_t{32})};
  for (std::string& g : glyphs) a.push_back(Object(Name{std::move(g)}));
  return Object(std::move(a));
}

Dictionary differences_encoding(Object differences) {
  Dictionary encoding;
  encoding.set("Type", Object(Name{"Encoding"}));
  encoding.set("Differences", std::move(differences));
  return encoding;
}

// Object 90 is never added to any document here, so a lookup of CharProcs only needs the entry to
// exist.
Dictionary type3_font(Object encoding) {
  Dictionary font;
  font.set("Type", Object(Name{"Font"}));
  font.set("Subtype", Object(Name{"Type3"}));
  font.set("CharProcs", Object(Reference{90, 0}));
  font.set("Encoding", std::move(encoding));
  return font;
}

// The font goes in object 5. Object 1 is a number the scan must pass over. The doc parameter is
// taken by value, so the caller's document is not changed.
bool obfuscated(Dictionary font, parser::PdfDoc doc = {}) {
  doc.objects[{5, 0}] = Object(std::move(font));
  doc.objects[{1, 0}] = Object(int64_t{7});
  return obfuscated_type3_text_present(doc);
}

TEST(ObfuscatedType3, DifferencesNamesDecide) {
  EXPECT_FALSE(obfuscated(
      type3_font(Object(differences_encoding(names({"space", "A", "uni00E9", "u1F600"}))))));
  // One suspicious name among plain ones is enough to flag the font.
  EXPECT_TRUE(obfuscated(type3_font(Object(differences_encoding(names({"A", "g12"}))))));
  // The empty name counts as suspicious.
  EXPECT_TRUE(obfuscated(type3_font(Object(differences_encoding(names({""}))))));
  // Only numbers: nothing to judge.
  EXPECT_FALSE(obfuscated(type3_font(Object(differences_encoding(names({}))))));
}

// A font is cleared by any ToUnicode entry, by a missing procs entry, or by a Subtype other than
// Type3.
TEST(ObfuscatedType3, FontConditions) {
  const Object odd_encoding(differences_encoding(names({"g1"})));
  Dictionary with_to_unicode = type3_font(odd_encoding);
  with_to_unicode.set("ToUnicode", Object(Reference{91, 0}));
  EXPECT_FALSE(obfuscated(with_to_unicode));

  Dictionary no_procs = type3_font(odd_encoding);
  no_procs.entries.erase("CharProcs");
  EXPECT_FALSE(obfuscated(no_procs));
  no_procs.set("CharProc", Object(Dictionary{}));  // the misspelt key counts too
  EXPECT_TRUE(obfuscated(no_procs));

  Dictionary type1 = type3_font(odd_encoding);
  type1.set("Subtype", Object(Name{"Type1"}));
  EXPECT_FALSE(obfuscated(type1));

  // These four fail the encoding shape: a named encoding, a dictionary without Differences, an
  // empty Differences array, and a Differences entry that is a Name rather than an array.
  EXPECT_FALSE(obfuscated(type3_font(Object(Name{"WinAnsiEncoding"}))));
  EXPECT_FALSE(obfuscated(type3_font(Object(Dictionary{}))));
  EXPECT_FALSE(obfuscated(type3_font(Object(differences_encoding(Object(Array{}))))));
  EXPECT_FALSE(obfuscated(type3_font(Object(differences_encoding(Object(Name{"g1"}))))));
}

// Both the font's Encoding reference and the reference inside the Differences array are resolved,
// one level each.
TEST(ObfuscatedType3, ReferencesAreFollowedOnce) {
  parser::PdfDoc doc;
  doc.objects[{20, 0}] = Object(differences_encoding(Object(Reference{21, 0})));
  doc.objects[{21, 0}] = Object(Array{Object(int64_t{1}), Object(Reference{22, 0})});
  doc.objects[{22, 0}] = Object(Name{"x1"});
  EXPECT_TRUE(obfuscated(type3_font(Object(Reference{20, 0})), doc));
  // A reference to a reference is one level too deep.
  parser::PdfDoc chained = doc;
  chained.objects[{30, 0}] = Object(Reference{20, 0});
  EXPECT_FALSE(obfuscated(type3_font(Object(Reference{30, 0})), chained));
  // A stream with a Type 3 dictionary is not a font dictionary.
  parser::PdfDoc with_stream;
  // The stream's dictionary would qualify as a font, yet a stream object is not scanned as one.
  with_stream.objects[{8, 0}] =
      Object(model::Stream{"", type3_font(Object(differences_encoding(names({"g1"}))))});
  EXPECT_FALSE(obfuscated_type3_text_present(with_stream));
}

}  // namespace
}  // namespace tressa::extract
