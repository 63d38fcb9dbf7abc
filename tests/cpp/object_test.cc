/*
 * Checks that PdfDoc::resolve follows a reference one level by exact object number and generation,
 * returning anything else by address. It also checks that a Dictionary keeps the later value of a
 * repeated key and is copied deeply inside an Object.
 */
#include <gtest/gtest.h>

#include "model/object.h"
#include "parser/pdf_doc.h"

namespace tressa {
namespace {

using model::Object;
using model::Reference;

TEST(PdfDocResolve, FollowsOneLevelByExactId) {
  parser::PdfDoc doc;
  doc.objects[{7, 1}] = Object(int64_t{42});
  doc.objects[{8, 0}] = Object(Reference{7, 1});
  // Another generation does not match.
  Object wrong_gen(Reference{7, 0});
  // The generation differs, so the same object comes back by address.
  EXPECT_EQ(&doc.resolve(wrong_gen), &wrong_gen);
  // One level only: a reference to a reference gives the second reference.
  EXPECT_EQ(doc.resolve(Object(Reference{8, 0})), Object(Reference{7, 1}));
  EXPECT_EQ(doc.resolve(Object(Reference{7, 1})).as_integer(), 42);
  Object direct(int64_t{3});
  EXPECT_EQ(&doc.resolve(direct), &direct);
}

TEST(ObjectModel, DictionaryLaterKeyWinsAndCopiesAreDeep) {
  model::Dictionary d;
  d.set("A", Object(int64_t{1}));
  d.set("A", Object(model::Name{"X"}));
  Object o(d);
  Object copy = o;
  copy.get_if<model::Dictionary>()->set("A", Object(true));
  EXPECT_TRUE(o.as_dict()->find("A")->is_name("X"));
  EXPECT_EQ(copy.as_dict()->find("A")->as_bool(), true);
  EXPECT_EQ(o.as_dict()->size(), 1u);
}

}  // namespace
}  // namespace tressa
