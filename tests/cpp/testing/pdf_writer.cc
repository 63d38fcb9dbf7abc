/*
 * Serialises the test object model to PDF syntax and assembles whole files. PdfWriter appends each
 * object's text to one output buffer and records in locations_ either its byte offset and
 * generation or, for objects packed by add_object_stream, the containing stream and index. next_
 * stays one past the highest number seen. finish() must come last: it turns locations_ into a
 * cross-reference table or stream, or a table with altered offsets for XrefKind::Broken, plus the
 * trailer. The obj helpers build model values tersely, and add_page_tree builds the catalog, page
 * tree and content streams on the writer.
 */
#include "testing/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tressa::testing {

using model::Object;

namespace obj {
Object name(std::string text) { return Object(model::Name{std::move(text)}); }
Object str(std::string bytes) { return Object(model::String{std::move(bytes)}); }
Object num(int64_t value) { return Object(value); }
Object real(double value) { return Object(value); }
Object ref(uint32_t number, uint16_t generation) {
  return Object(model::Reference{number, generation});
}
Object array(std::vector<Object> items) { return Object(model::Array(std::move(items))); }
model::Dictionary dictionary(std::initializer_list<std::pair<std::string, Object>> entries) {
  model::Dictionary d;
  for (const auto& [key, value] : entries) d.set(key, value);
  return d;
}
Object dict(std::initializer_list<std::pair<std::string, Object>> entries) {
  return Object(dictionary(entries));
}
Object stream(std::string data, model::Dictionary dict) {
  return Object(model::Stream{std::move(data), std::move(dict)});
}
}  // namespace obj

namespace {

bool is_regular_name_byte(unsigned char c) {
  // Bytes at or below space, at or above DEL, '#' and the delimiters are escaped; all others are
  // written raw.
  if (c <= 0x20 || c >= 0x7F || c == '#') return false;
  return std::string_view("()<>[]{}/%").find(static_cast<char>(c)) == std::string_view::npos;
}

void write_name(std::string& out, std::string_view text) {
  out.push_back('/');
  for (unsigned char c : text) {
    if (is_regular_name_byte(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      // Two uppercase hex digits: "A B" becomes /A#20B; buf holds '#', two digits and the
      // terminator.
      std::snprintf(buf, sizeof buf, "#%02X", c);
      out.append(buf);
    }
  }
}

void write_string(std::string& out, std::string_view bytes) {
  out.push_back('(');
  for (char c : bytes) {
    // Escaping parentheses and backslashes keeps any byte sequence, balanced or not, inside one
    // literal.
    if (c == '(' || c == ')' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\r') {
      out.append("\\r");
    } else {
      out.push_back(c);
    }
  }
  out.push_back(')');
}

void write_real(std::string& out, double value) {
  // NaN and infinities have no PDF syntax, so 0.0 is written instead.
  if (!std::isfinite(value)) {
    out.append("0.0");
    return;
  }
  char buf[400];
  // Fixed notation never uses an exponent; the largest double needs about 310 characters, within
  // 400.
  auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string_view text(buf, static_cast<size_t>(result.ptr - buf));
  out.append(text);
  // Integral values gain .0 so they read back as reals: 612 becomes 612.0.
  if (text.find('.') == std::string_view::npos) out.append(".0");
}

void write_object(std::string& out, const Object& object);

void write_dictionary(std::string& out, const model::Dictionary& dict,
                      std::optional<size_t> length) {
  // Sorting pointers by key makes the output order deterministic without copying values.
  std::vector<const std::pair<const std::string, Object>*> entries;
  for (const auto& entry : dict.entries) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  out.append("<<");
  for (const auto* entry : entries) {
    write_name(out, entry->first);
    out.push_back(' ');
    write_object(out, entry->second);
  }
  // Only streams pass a length, and a /Length already in the dictionary is written as it stands.
  if (length && !dict.find("Length")) out.append("/Length " + std::to_string(*length));
  out.append(">>");
}

void write_object(std::string& out, const Object& object) {
  const Object::Value& v = object.value;
  if (std::holds_alternative<model::Null>(v)) {
    out.append("null");
  } else if (auto* b = std::get_if<bool>(&v)) {
    out.append(*b ? "true" : "false");
  } else if (auto* i = std::get_if<int64_t>(&v)) {
    out.append(std::to_string(*i));
  } else if (auto* d = std::get_if<double>(&v)) {
    write_real(out, *d);
  } else if (auto* s = std::get_if<model::String>(&v)) {
    write_string(out, s->bytes);
  } else if (auto* n = std::get_if<model::Name>(&v)) {
    write_name(out, n->text);
  } else if (auto* a = std::get_if<model::Array>(&v)) {
    out.push_back('[');
    for (size_t k = 0; k < a->size(); ++k) {
      if (k) out.push_back(' ');
      write_object(out, (*a)[k]);
    }
    out.push_back(']');
  } else if (auto* dict = std::get_if<model::Dictionary>(&v)) {
    write_dictionary(out, *dict, std::nullopt);
  } else if (auto* s = std::get_if<model::Stream>(&v)) {
    // The body is written raw; the newlines around it are not counted in /Length.
    write_dictionary(out, s->dict, s->data.size());
    out.append("\nstream\n");
    out.append(s->data);
    out.append("\nendstream");
  } else if (auto* r = std::get_if<model::Reference>(&v)) {
    out.append(std::to_string(r->number) + " " + std::to_string(r->generation) + " R");
  }
}

// Ten zero-padded digits, as xref entries need: 17 becomes 0000000017.
std::string pad10(size_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%010zu", value);
  return buf;
}

}  // namespace

std::string serialize(const Object& object) {
  std::string out;
  write_object(out, object);
  return out;
}

std::string deflate(std::string_view data) {
  // compressBound is the worst case; the buffer then shrinks to what compress2 wrote at level 6.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
  out.resize(size);
  return out;
}

// Every recorded offset counts from this buffer's first byte, header included.
PdfWriter::PdfWriter() : out_("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n") {}

// Takes a number without writing anything; unless set() follows, the xref lists it as free.
uint32_t PdfWriter::reserve() { return next_++; }

void PdfWriter::begin_object(uint32_t number, uint16_t generation) {
  // The offset is taken before the "n g obj" header that xref entries point at. Setting a number
  // twice leaves the old bytes but points the xref at the new ones.
  locations_[number] = Location{out_.size(), generation, std::nullopt};
  // Explicit numbers past the counter raise it, so reserve() never reuses them.
  next_ = std::max(next_, number + 1);
  out_.append(std::to_string(number) + " " + std::to_string(generation) + " obj\n");
}

uint32_t PdfWriter::add(const Object& object) {
  uint32_t number = reserve();
  set(number, object);
  return number;
}

void PdfWriter::set(uint32_t number, const Object& object, uint16_t generation) {
  set_raw(number, serialize(object), generation);
}

uint32_t PdfWriter::add_raw(std::string_view body) {
  uint32_t number = reserve();
  set_raw(number, body);
  return number;
}

void PdfWriter::set_raw(uint32_t number, std::string_view body, uint16_t generation) {
  begin_object(number, generation);
  out_.append(body);
  out_.append("\nendobj\n");
}

uint32_t PdfWriter::add_stream(std::string_view data, model::Dictionary dict, bool compress) {
  std::string stored(data);
  if (compress) {
    stored = deflate(data);
    // Replaces any filter the caller set.
    dict.set("Filter", obj::name("FlateDecode"));
  }
  return add(Object(model::Stream{std::move(stored), std::move(dict)}));
}

uint32_t PdfWriter::add_object_stream(const std::vector<std::pair<uint32_t, Object>>& objects,
                                      bool compress) {
  std::string header;
  std::string body;
  for (const auto& [number, object] : objects) {
    // Pairs of object number and offset from the first body byte; bodies <<>> and 5 for objects 7
    // and 8 give "7 0 8 5 ", each body being followed by a newline.
    header.append(std::to_string(number) + " " + std::to_string(body.size()) + " ");
    body.append(serialize(object));
    body.push_back('\n');
  }
  header.push_back('\n');
  model::Dictionary dict =
      obj::dictionary({{"Type", obj::name("ObjStm")},
                       {"N", obj::num(static_cast<int64_t>(objects.size()))},
                       {"First", obj::num(static_cast<int64_t>(header.size()))}});
  uint32_t stream_number = add_stream(header + body, std::move(dict), compress);
  for (uint32_t index = 0; index < objects.size(); ++index) {
    uint32_t number = objects[index].first;
    // Packed objects get offset 0; the pair of stream number and index locates them instead.
    locations_[number] = Location{0, 0, std::make_pair(stream_number, index)};
    next_ = std::max(next_, number + 1);
  }
  return stream_number;
}

void PdfWriter::append(std::string_view raw) { out_.append(raw); }

std::optional<size_t> PdfWriter::offset_of(uint32_t number) const {
  auto it = locations_.find(number);
  // nullopt both for unknown numbers and for packed objects.
  if (it == locations_.end() || it->second.in_object_stream) return std::nullopt;
  return it->second.offset;
}

uint32_t PdfWriter::size() const { return next_; }

std::string PdfWriter::xref_table(bool broken) const {
  std::string table = "xref\n0 " + std::to_string(size()) + "\n";
  for (uint32_t number = 0; number < size(); ++number) {
    auto it = locations_.find(number);
    // Entry 0, unused numbers and packed objects become free entries with generation 65535.
    if (number == 0 || it == locations_.end() || it->second.in_object_stream) {
      table.append("0000000000 65535 f \n");
      continue;
    }
    // The broken form writes offset*3+17 instead, so 15 becomes 62.
    size_t offset = broken ? it->second.offset * 3 + 17 : it->second.offset;
    char gen[8];
    std::snprintf(gen, sizeof gen, "%05u", unsigned{it->second.generation});
    table.append(pad10(offset) + " " + gen + " n \n");
  }
  return table;
}

std::string PdfWriter::finish(model::Dictionary trailer, XrefKind kind) {
  if (kind == XrefKind::Stream) {
    // The stream reserves its own number first, so size() includes it and it lists its own offset.
    uint32_t number = reserve();
    size_t offset = out_.size();
    locations_[number] = Location{offset, 0, std::nullopt};
    std::string entries;
    // Big-endian fields of 1, 4 and 2 bytes, matching /W.
    auto put = [&entries](uint64_t value, int width) {
      for (int k = width - 1; k >= 0; --k) entries.push_back(static_cast<char>(value >> (8 * k)));
    };
    for (uint32_t n = 0; n < size(); ++n) {
      auto it = locations_.find(n);
      if (n == 0 || it == locations_.end()) {
        // Type 0 is a free entry, and only entry 0 gets 65535.
        put(0, 1), put(0, 4), put(n == 0 ? 65535 : 0, 2);
      } else if (it->second.in_object_stream) {
        put(2, 1), put(it->second.in_object_stream->first, 4);
        put(it->second.in_object_stream->second, 2);
      } else {
        put(1, 1), put(it->second.offset, 4), put(it->second.generation, 2);
      }
    }
    trailer.set("Type", obj::name("XRef"));
    trailer.set("Size", obj::num(size()));
    trailer.set("W", obj::array({obj::num(1), obj::num(4), obj::num(2)}));
    set(number, Object(model::Stream{entries, trailer}));
    out_.append("startxref\n" + std::to_string(offset) + "\n%%EOF\n");
    return out_;
  }
  trailer.set("Size", obj::num(size()));
  size_t xref_offset = out_.size();
  if (kind == XrefKind::Table) out_.append(xref_table(false));
  if (kind == XrefKind::Broken) out_.append(xref_table(true));
  out_.append("trailer\n" + serialize(Object(std::move(trailer))) + "\n");
  // Broken points at 987654 wherever its table is; a kind other than Table and Broken writes no
  // table and 0.
  size_t startxref = kind == XrefKind::Table ? xref_offset : kind == XrefKind::Broken ? 987654 : 0;
  out_.append("startxref\n" + std::to_string(startxref) + "\n%%EOF\n");
  return out_;
}

model::Dictionary default_resources(PdfWriter& writer) {
  // The font object is added at once, and the returned resources refer to it.
  uint32_t font = writer.add(obj::dict({{"Type", obj::name("Font")},
                                        {"Subtype", obj::name("Type1")},
                                        {"BaseFont", obj::name("Helvetica")},
                                        {"Encoding", obj::name("WinAnsiEncoding")}}));
  model::Dictionary fonts = obj::dictionary({{"F1", obj::ref(font)}});
  return obj::dictionary({{"Font", Object(fonts)}});
}

uint32_t add_page_tree(PdfWriter& writer, const std::vector<PageDescription>& pages) {
  // Reserved first so each page can refer to its parent; both objects are written last.
  uint32_t catalog = writer.reserve();
  uint32_t pages_node = writer.reserve();
  std::optional<model::Dictionary> shared_resources;
  model::Array kids;
  for (const PageDescription& page_spec : pages) {
    model::Array contents;
    for (const std::string& content : page_spec.contents) {
      contents.push_back(obj::ref(writer.add_stream(content, {}, page_spec.compress)));
    }
    // Created once, on first need, and shared by every page without its own resources; if all
    // pages have resources, no font object is added.
    if (!page_spec.resources && !shared_resources) shared_resources = default_resources(writer);
    model::Dictionary page = page_spec.extra;
    page.set("Type", obj::name("Page"));
    page.set("Parent", obj::ref(pages_node));
    page.set("Resources", Object(page_spec.resources ? *page_spec.resources : *shared_resources));
    model::Array box;
    for (double v : page_spec.media_box) box.push_back(obj::real(v));
    page.set("MediaBox", Object(std::move(box)));
    // One stream is referenced directly, several as an array, and none leaves /Contents out.
    if (contents.size() == 1) {
      page.set("Contents", contents.front());
    } else if (!contents.empty()) {
      page.set("Contents", Object(std::move(contents)));
    }
    // Each page takes a number after its content streams.
    kids.push_back(obj::ref(writer.add(Object(std::move(page)))));
  }
  int64_t count = static_cast<int64_t>(kids.size());
  writer.set(pages_node, obj::dict({{"Type", obj::name("Pages")},
                                    {"Kids", Object(std::move(kids))},
                                    {"Count", obj::num(count)}}));
  writer.set(catalog, obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(pages_node)}}));
  return catalog;
}

// One page per string, each with one content stream; the trailer holds only /Root.
std::string make_simple_document(const std::vector<std::string>& page_contents, bool compress) {
  PdfWriter writer;
  std::vector<PageDescription> pages;
  for (const std::string& content : page_contents) {
    PageDescription page_spec;
    page_spec.contents = {content};
    page_spec.compress = compress;
    pages.push_back(std::move(page_spec));
  }
  uint32_t catalog = add_page_tree(writer, pages);
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

}  // namespace tressa::testing
