/*
 * Builds the costly test PDFs in memory. deflate_repeated is the core: it compresses one chunk of
 * repeated bytes once and splices those compressed blocks in again and again to form a zlib
 * stream. It keeps the Adler-32 trailer correct by combining checksums, never by reading the
 * inflated data. The generators place such streams, or one small shared CMap stream, into
 * documents built with PdfWriter, and reserve object numbers first wherever an object must point
 * at one written later.
 */
#include "testing/hostile_documents.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "model/object.h"
#include "testing/pdf_writer.h"

namespace tressa::testing {
namespace {

using model::Object;

// This is the size of the chunk that is compressed once and then repeated, so a 1 GiB segment is
// 1024 copies of it.
constexpr size_t kChunkSize = size_t{1} << 20;
constexpr std::string_view kSaveRestore = "q Q ";

// Raw deflate blocks for `data`, none of them final, ending on a byte
// boundary and referring to nothing before them: such pieces concatenate.
std::string deflate_raw_piece(std::string_view data) {
  z_stream zs{};
  // Window bits of -15 give raw deflate with no zlib header or trailer; deflate_repeated writes
  // those itself around the pieces.
  deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  // Z_FULL_FLUSH is what gives the byte-aligned, non-final, self-contained ending. Z_FINISH would
  // mark the last block final.
  deflate(&zs, Z_FULL_FLUSH);
  out.resize(out.size() - zs.avail_out);
  deflateEnd(&zs);
  return out;
}

std::string repeated(std::string_view piece, size_t size) {
  std::string out;
  // piece must not be empty, or the loop never ends; deflate_repeated skips empty pieces. The
  // reserve covers the overshoot of less than one piece before the cut.
  out.reserve(size + piece.size());
  while (out.size() < size) out.append(piece);
  out.resize(size);
  return out;
}

Object flate_stream_dict() { return obj::dict({{"Filter", obj::name("FlateDecode")}}); }

}  // namespace

std::string deflate_repeated(std::initializer_list<RepeatedBytes> segments) {
  std::string out = "\x78\xda";
  // This is the running Adler-32 of all inflated bytes, seeded with the value for empty input.
  uLong adler = adler32(0, nullptr, 0);
  for (const RepeatedBytes& segment : segments) {
    if (segment.piece.empty()) continue;
    // A chunk that is a whole number of pieces, so every chunk starts a piece.
    const size_t pieces = std::max<size_t>(1, kChunkSize / segment.piece.size());
    const std::string chunk =
        repeated(segment.piece, std::min(pieces * segment.piece.size(), segment.size));
    const std::string packed_chunk = deflate_raw_piece(chunk);
    const uLong chunk_adler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(chunk.data()),
                static_cast<uInt>(chunk.size()));
    size_t left = segment.size;
    // For 1 GiB of "q Q " the 1 MiB packed chunk is written 1024 times and no tail is left. For 1
    // MiB + 5 it is written once and 5 bytes are left. The left > 0 test stops the loop when the
    // segment, and so the chunk, is empty.
    for (; left >= chunk.size() && left > 0; left -= chunk.size()) {
      out += packed_chunk;
      // adler32_combine folds in the chunk's checksum for each copy without passing over the bytes
      // again.
      adler = adler32_combine(adler, chunk_adler, static_cast<z_off_t>(chunk.size()));
    }
    if (left > 0) {
      // The tail is a prefix of the chunk, and the chunk starts on a piece boundary, so the
      // repetition carries on unbroken into it.
      const std::string_view tail(chunk.data(), left);
      out += deflate_raw_piece(tail);
      adler = adler32(adler, reinterpret_cast<const Bytef*>(tail.data()), static_cast<uInt>(left));
    }
  }
  out += std::string("\x03\x00", 2);  // an empty final block
  // The zlib trailer is the Adler-32 of the inflated data, most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(adler >> shift));
  return out;
}

std::string page_listed_many_times(size_t content_size, int listings) {
  PdfWriter writer;
  // The catalog and page tree are reserved first so the page can name its Parent before the tree
  // is written.
  const uint32_t catalog = writer.reserve();
  const uint32_t pages = writer.reserve();
  const uint32_t content = writer.add(obj::stream(deflate_repeated({{kSaveRestore, content_size}}),
                                                  *flate_stream_dict().as_dict()));
  const uint32_t page = writer.add(
      obj::dict({{"Type", obj::name("Page")},
                 {"Parent", obj::ref(pages)},
                 {"MediaBox", obj::array({obj::num(0), obj::num(0), obj::num(612), obj::num(792)})},
                 {"Contents", obj::ref(content)}}));
  writer.set(pages, obj::dict({{"Type", obj::name("Pages")},
                               {"Kids", Object(model::Array(size_t(listings), obj::ref(page)))},
                               {"Count", obj::num(listings)}}));
  writer.set(catalog, obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(pages)}}));
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

std::string pages_sharing_one_content(size_t content_size, int pages) {
  PdfWriter writer;
  const uint32_t catalog = writer.reserve();
  const uint32_t tree = writer.reserve();
  const uint32_t content = writer.add(obj::stream(deflate_repeated({{kSaveRestore, content_size}}),
                                                  *flate_stream_dict().as_dict()));
  model::Array kids;
  // Each page is a distinct object, but every one names the same content object.
  for (int i = 0; i < pages; ++i) {
    kids.push_back(obj::ref(writer.add(obj::dict(
        {{"Type", obj::name("Page")},
         {"Parent", obj::ref(tree)},
         {"MediaBox", obj::array({obj::num(0), obj::num(0), obj::num(612), obj::num(792)})},
         {"Contents", obj::ref(content)}}))));
  }
  writer.set(tree, obj::dict({{"Type", obj::name("Pages")},
                              {"Kids", Object(std::move(kids))},
                              {"Count", obj::num(pages)}}));
  writer.set(catalog, obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(tree)}}));
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

std::string object_stream_bomb(size_t inflated_size) {
  // Objects 1 (catalog), 2 (pages) and 3 (page) at the start of the data,
  // then white space up to the inflated size.
  const std::string objects[] = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R>>",
  };
  std::string header, body;
  for (int i = 0; i < 3; ++i) {
    // The header pairs each object number with its offset from /First; body.size(), taken before
    // appending, is that offset.
    header += std::to_string(i + 1) + " " + std::to_string(body.size()) + " ";
    body += objects[i] + " ";
  }
  // Padding to 64 bytes makes the objects begin exactly where /First says; the offsets in the
  // header count from there.
  header.resize(64, ' ');  // a fixed /First
  const std::string start = header + body;
  std::string packed =
      deflate_repeated({{start, start.size()}, {" ", inflated_size - start.size()}});

  PdfWriter writer;
  // These three numbers are held for the objects the object stream defines, so the content stream
  // can take number 4, which the page names.
  writer.reserve();
  writer.reserve();
  writer.reserve();
  writer.set(4, obj::stream("q Q"));
  writer.add(
      obj::stream(std::move(packed), obj::dictionary({{"Type", obj::name("ObjStm")},
                                                      {"N", obj::num(3)},
                                                      {"First", obj::num(64)},
                                                      {"Filter", obj::name("FlateDecode")}})));
  return writer.finish(obj::dictionary({{"Root", obj::ref(1)}}), XrefKind::Missing);
}

std::string fonts_sharing_one_cmap(int fonts) {
  PdfWriter writer;
  // One CMap object with a three-byte codespace and four ranges of 65536 codes each, 2^18 codes in
  // all.
  const uint32_t cmap = writer.add_stream(
      "1 begincodespacerange <000000> <03FFFF> endcodespacerange\n"
      "4 beginbfrange <000000> <00FFFF> <0041> <010000> <01FFFF> <0042>\n"
      "<020000> <02FFFF> <0043> <030000> <03FFFF> <0044> endbfrange");
  model::Dictionary font_resources;
  std::string content = "BT ";
  // Each font refers to the same cmap object. The content selects each font in turn and shows code
  // <000041> at size 10, so the map is used once per font.
  for (int i = 0; i < fonts; ++i) {
    const std::string name = "F" + std::to_string(i);
    font_resources.set(name, obj::ref(writer.add(obj::dict({{"Type", obj::name("Font")},
                                                            {"Subtype", obj::name("Type1")},
                                                            {"BaseFont", obj::name("Helvetica")},
                                                            {"ToUnicode", obj::ref(cmap)}}))));
    content += "/" + name + " 10 Tf <000041> Tj ";
  }
  PageDescription page;
  page.contents = {content + "ET"};
  page.resources = obj::dictionary({{"Font", Object(std::move(font_resources))}});
  const uint32_t catalog = add_page_tree(writer, {page});
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

std::string fields_in_fonts_of_large_maps(int pages, int fonts) {
  PdfWriter writer;
  // A two-byte codespace split into four ranges of 16384 codes, which together cover all 65536.
  const uint32_t cmap = writer.add_stream(
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "4 beginbfrange <0000> <3FFF> <0041> <4000> <7FFF> <0042> <8000> <BFFF> <0043> "
      "<C000> <FFFF> <0044> endbfrange");
  const uint32_t descendant =
      writer.add(obj::dict({{"Type", obj::name("Font")},
                            {"Subtype", obj::name("CIDFontType2")},
                            {"BaseFont", obj::name("X")},
                            {"CIDSystemInfo", obj::dict({{"Registry", obj::str("Adobe")},
                                                         {"Ordering", obj::str("Identity")},
                                                         {"Supplement", obj::num(0)}})}}));
  model::Dictionary font_resources;
  for (int f = 0; f < fonts; ++f) {
    font_resources.set(
        "F" + std::to_string(f),
        obj::ref(writer.add(obj::dict({{"Type", obj::name("Font")},
                                       {"Subtype", obj::name("Type0")},
                                       {"BaseFont", obj::name("X")},
                                       {"Encoding", obj::name("Identity-H")},
                                       {"DescendantFonts", obj::array({obj::ref(descendant)})},
                                       {"ToUnicode", obj::ref(cmap)}}))));
  }
  model::Array fields;
  std::vector<PageDescription> page_specs(static_cast<size_t>(pages));
  for (PageDescription& page : page_specs) {
    model::Array widgets;
    for (int f = 0; f < fonts; ++f) {
      // Fields are 18 units tall on a 20-unit pitch, so they never overlap: font 0 spans y 10 to
      // 28, and font 15 spans 310 to 328.
      const double y = 10 + 20 * f;
      const Object widget = obj::ref(writer.add(obj::dict(
          {{"Type", obj::name("Annot")},
           {"Subtype", obj::name("Widget")},
           {"FT", obj::name("Tx")},
           {"V", obj::str("Hello")},
           {"DA", obj::str("/F" + std::to_string(f) + " 10 Tf 0 g")},
           {"Rect", obj::array({obj::num(10), obj::real(y), obj::num(200), obj::real(y + 18)})}})));
      widgets.push_back(widget);
      // Each widget is listed both in its page's Annots and in the form's Fields, so 300 pages
      // with 16 fonts give 4800 fields.
      fields.push_back(widget);
    }
    page.extra.set("Annots", Object(std::move(widgets)));
  }
  const uint32_t catalog = add_page_tree(writer, page_specs);
  // This replaces the catalog that add_page_tree wrote, adding the AcroForm whose default
  // resources hold the fonts.
  writer.set(
      catalog,
      obj::dict({{"Type", obj::name("Catalog")},
                 {"Pages", obj::ref(catalog + 1)},  // reserved after it
                 {"AcroForm",
                  obj::dict({{"Fields", Object(std::move(fields))},
                             {"DR", obj::dict({{"Font", Object(std::move(font_resources))}})}})}}));
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

std::vector<HostileDocument> hostile_documents() {
  constexpr size_t kMiB = size_t{1} << 20;
  // Every entry is built anew on each call; each 1 GiB stream still costs only about a megabyte of
  // compression.
  return {
      {"listed_110x_1MiB", page_listed_many_times(kMiB, 110)},
      {"listed_64x_8MiB", page_listed_many_times(8 * kMiB, 64)},
      {"content_1GiB", pages_sharing_one_content(1024 * kMiB, 1)},
      {"content_1GiB_8_pages", pages_sharing_one_content(1024 * kMiB, 8)},
      {"object_stream_1GiB", object_stream_bomb(1024 * kMiB)},
      {"fonts_100_one_cmap", fonts_sharing_one_cmap(100)},
      {"fields_300x16_cmaps", fields_in_fonts_of_large_maps(300, 16)},
  };
}

}  // namespace tressa::testing
