// A small PDF writer for tests: builds files object by object (from
// model::Object values or raw text), with plain or Flate-compressed streams,
// object streams, and a classic, broken, missing or stream cross-reference
// section. Also serialises model::Object to PDF syntax.
//
// Typical use:
//
//   PdfWriter w;
//   uint32_t font = w.add(obj::dict({{"Type", obj::name("Font")}, ...}));
//   uint32_t content = w.add_stream("BT /F1 12 Tf (Hi) Tj ET", {}, /*compress=*/true);
//   ...
//   std::string pdf = w.finish(obj::dict({{"Root", obj::ref(catalog)}}));
//
// or, for a document of pages with content streams:
//
//   std::string pdf = make_simple_document({"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"});
#ifndef TRESSA_TESTING_PDF_WRITER_H_
#define TRESSA_TESTING_PDF_WRITER_H_

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/object.h"

namespace tressa::testing {

// Short constructors for model::Object values.
namespace obj {
model::Object name(std::string text);
model::Object str(std::string bytes);
model::Object num(int64_t value);
model::Object real(double value);
model::Object ref(uint32_t number, uint16_t generation = 0);
model::Object array(std::vector<model::Object> items);
model::Object dict(std::initializer_list<std::pair<std::string, model::Object>> entries);
model::Dictionary dictionary(std::initializer_list<std::pair<std::string, model::Object>> entries);
model::Object stream(std::string data, model::Dictionary dict = {});
}  // namespace obj

// PDF syntax for `object`: literal strings with ( ) \ and CR escaped, names
// with #xx escapes, reals in plain decimal notation, dictionaries with sorted
// keys, streams with a /Length added when the dictionary has none.
std::string serialize(const model::Object& object);

// zlib-compresses `data` (what FlateDecode undoes).
std::string deflate(std::string_view data);

enum class XrefKind {
  Table,    // a correct classic table, trailer, startxref
  Broken,   // a table with wrong offsets and a wrong startxref, then the trailer
  Missing,  // no table; the trailer and startxref 0 only
  Stream,   // a cross-reference stream carrying the trailer entries; no trailer keyword
};

class PdfWriter {
 public:
  // Starts the file with a %PDF-1.7 header and a binary comment line.
  PdfWriter();

  // The next unused object number, reserved for a later set()/set_raw().
  uint32_t reserve();
  // Writes a new object (generation 0) and returns its number.
  uint32_t add(const model::Object& object);
  // Writes object `number` now (a later definition of the same number makes
  // an incremental-update style file).
  void set(uint32_t number, const model::Object& object, uint16_t generation = 0);
  // "N G obj\n<body>\nendobj\n" with the body as given.
  uint32_t add_raw(std::string_view body);
  void set_raw(uint32_t number, std::string_view body, uint16_t generation = 0);
  // A stream object; with `compress`, the data is deflated and /Filter
  // /FlateDecode is set. /Length is set to the stored size unless `dict` has
  // one.
  uint32_t add_stream(std::string_view data, model::Dictionary dict = {}, bool compress = false);
  // An object stream holding `objects` (numbers with generation 0); returns
  // the stream's number.
  uint32_t add_object_stream(const std::vector<std::pair<uint32_t, model::Object>>& objects,
                             bool compress = true);
  // Appends raw bytes.
  void append(std::string_view raw);

  // The bytes written so far.
  const std::string& bytes() const { return out_; }
  // Where object `number` was last written.
  std::optional<size_t> offset_of(uint32_t number) const;

  // Ends the file with a cross-reference section of `kind`, whose trailer
  // holds `trailer` plus /Size, and returns the whole file.
  std::string finish(model::Dictionary trailer, XrefKind kind = XrefKind::Table);

 private:
  struct Location {
    size_t offset = 0;
    uint16_t generation = 0;
    std::optional<std::pair<uint32_t, uint32_t>> in_object_stream;  // (stream, index)
  };
  void begin_object(uint32_t number, uint16_t generation);
  std::string xref_table(bool broken) const;
  uint32_t size() const;

  std::string out_;
  std::map<uint32_t, Location> locations_;
  uint32_t next_ = 1;
};

// One page of a generated document.
struct PageDescription {
  std::vector<std::string> contents;  // content streams, in order
  // Resources; the default holds /Font << /F1 Helvetica >>.
  std::optional<model::Dictionary> resources;
  std::vector<double> media_box = {0, 0, 612, 792};
  model::Dictionary extra;  // more page entries (Rotate, CropBox, Annots...)
  bool compress = false;
};

// The resource dictionary with font /F1 = Helvetica (WinAnsiEncoding).
model::Dictionary default_resources(PdfWriter& writer);

// Writes the catalog, one /Pages node and a page per PageDescription; returns the
// catalog's number.
uint32_t add_page_tree(PdfWriter& writer, const std::vector<PageDescription>& pages);

// A complete document with one page per content stream, font /F1 =
// Helvetica, and a correct cross-reference table.
std::string make_simple_document(const std::vector<std::string>& page_contents,
                                 bool compress = false);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_PDF_WRITER_H_
