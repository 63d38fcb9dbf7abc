// Writes the seed corpora of the fuzz targets, one folder per target under
// the output folder: inputs built with the test PDF writer, and small slices
// of the files of the shared corpus when it is present (whole files only when
// they are small, otherwise the streams, CMaps and content of their pages).
// Each seed is named after a hash of its bytes, so equal seeds are written
// once. Every seed starts with the option bytes its target reads.
//
//   fuzz_make_seeds <output folder> [--no-corpus]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/catalog.h"
#include "document/stream_decode.h"
#include "extract/extract_text.h"
#include "index/index_serialization.h"
#include "parser/parser.h"
#include "testing/corpus.h"
#include "testing/extraction_fixtures.h"
#include "testing/filter_encoders.h"
#include "testing/pdf_encrypt.h"
#include "testing/pdf_writer.h"
#include "testing/resource_fixture.h"
#include "testing/truetype_writer.h"

namespace {

namespace fs = std::filesystem;
namespace obj = tressa::testing::obj;
using tressa::model::Object;
using tressa::testing::ascii85_encode;
using tressa::testing::ascii_hex_encode;
using tressa::testing::brotli_encode;
using tressa::testing::deflate;
using tressa::testing::lzw_encode;
using tressa::testing::run_length_encode;
using namespace std::string_literals;

// Seeds taken from one corpus file for one target, and in all per target.
constexpr size_t kSlicesPerFile = 4;
// Counted across every corpus file through SeedWriter::add_slice, so once a target holds 200
// slices, later files add nothing more to it.
constexpr size_t kCorpusSeedsPerTarget = 200;
// The largest corpus file used whole, and the longest slice.
constexpr size_t kWholeFileLimit = 64 << 10;
// 16 << 10 is 16384 bytes; kWholeFileLimit above is 65536.
constexpr size_t kSliceLimit = 16 << 10;

// Lays seeds out as root/target/name and keeps two tallies per target: files actually written,
// which main prints, and corpus slices offered, which add_slice caps.
class SeedWriter {
 public:
  explicit SeedWriter(fs::path root) : root_(std::move(root)) {}

  // Names each file by 16 hex digits of std::hash over its bytes. Equal bytes always give the same
  // name, so a repeat returns early and is not counted. The directory is created on each call, so
  // any target name may be used first.
  void add(const std::string& target, std::string_view bytes) {
    const fs::path dir = root_ / target;
    fs::create_directories(dir);
    // 16 hex digits plus the terminating null fit in 20 chars.
    char name[20];
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string_view>()(bytes));
    if (fs::exists(dir / name)) return;
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    ++counts_[target];
  }
  // A corpus slice: false once the target has its share.
  bool add_slice(const std::string& target, std::string_view bytes, size_t longest = kSliceLimit) {
    // The slice tally grows on every accepted call, even when add then finds the file already
    // present. A duplicate still uses up part of the target's share.
    if (slices_[target] >= kCorpusSeedsPerTarget) return false;
    ++slices_[target];
    // Cuts the slice to `longest` bytes before it is written. Shorter input is kept whole.
    add(target, bytes.substr(0, longest));
    return true;
  }
  const std::map<std::string, size_t>& counts() const { return counts_; }

 private:
  fs::path root_;
  std::map<std::string, size_t> counts_;
  std::map<std::string, size_t> slices_;
};

// The two bytes of decoder_check.h that choose a cap: 2^shift - 1 + extra.
std::string cap_prefix(int shift, int extra) { return {char(shift), char(extra)}; }

// The option bytes of predictor_fuzzer.cc for these parameters.
std::string predictor_prefix(int64_t predictor, int64_t colors, int64_t bits, int64_t columns) {
  // The position of `bits` in this table is the depth byte. A width not listed makes find return
  // the end, index 8, and 8 % 8 wraps it to 0. Example: bits 16 gives 4, bits 5 gives 0.
  constexpr int64_t kDepths[] = {1, 2, 4, 8, 16, 3, 0, -8};
  const int depth = int(std::find(kDepths, kDepths + 8, bits) - kDepths) % 8;
  std::string out = {char(predictor % 17), char(colors), char(depth)};
  // Columns 0 to 63 take one byte. For example, columns 6 gives the four bytes {predictor % 17,
  // colors, depth, 6}.
  if (columns >= 0 && columns < 64) return out + char(columns);
  // Other widths, negative ones included, follow a 128 marker as four little-endian bytes of
  // columns + 2^30. For columns 100000 that is 1073841824; for -1 it is 1073741823.
  const auto shifted = uint32_t(columns + (int64_t{1} << 30));
  return out + char(128) +
         std::string{char(shifted), char(shifted >> 8), char(shifted >> 16), char(shifted >> 24)};
}

// A filter_chain_fuzzer.cc input: per filter its kind (the fuzzer's order:
// AHx, A85, LZW, Flate, RL, Brotli, Crypt, image, unknown) and predictor
// byte, then the limit 2^shift - 1 + extra and the stored data.
std::string chain_seed(const std::vector<std::pair<int, int>>& steps, int shift, int extra,
                       std::string_view data) {
  // The step count goes first and is stored in one char, so a chain is expected to have fewer than
  // 256 steps.
  std::string out(1, char(steps.size()));
  // Example: {{0, 0}, {3, 0}} appends 00 00 03 00, which is AHx and then Flate in the fuzzer's
  // kind order.
  for (const auto& [kind, predictor] : steps) out += {char(kind), char(predictor)};
  return out + cap_prefix(shift, extra) + std::string(data);
}

// A TrueType program with named glyphs, a Unicode, a Mac Roman and a
// symbolic cmap subtable.
std::string truetype_program() {
  // Five glyphs, with advances 500 to 900 by index. The three cmaps map into glyphs 1 to 4, so
  // glyph 0 (.notdef) is reached by no code.
  tressa::testing::TrueTypeContents contents;
  contents.advances = {500, 600, 700, 800, 900};
  contents.glyph_names = {".notdef", "A", "uni0416", "f_i", "g4"};
  contents.cmaps = {{3, 1, {{0x41, 1}, {0x416, 2}, {0xFB01, 3}, {0xE000, 4}}},
                    {1, 0, {{0x41, 1}, {0x42, 2}, {0x43, 3}}},
                    {3, 0, {{0xF041, 1}, {0xF020, 4}}}};
  return tressa::testing::build_truetype(contents);
}

// Used both as page contents in fixture_document and as separate content and lexer seeds. Entries
// 1, 4 and 9 have fixed uses further down: the CID text, the form-XObject page, and the inline
// image.
const std::vector<std::string> kContentStreams = {
    "BT /F1 12 Tf 72 700 Td (Hello, world) Tj ET",
    "BT /F2 10 Tf 1 0 0 1 50 600 Tm <00010002001000200030> Tj [<0001> -250 <0011>] TJ ET",
    "BT /F3 9 Tf 14 TL 100 500 Td (Ab) Tj T* <8140 8141> Tj (x) ' 2 1 (y) \" ET",
    "BT /F4 11 Tf 3 Tc 4 Tw 80 Tz 2 Ts 0 0 Td (ABC\\351\\200) Tj ET BT /F5 20 Tf (AB) Tj ET",
    "q 0.5 0 0 0.5 10 10 cm /X1 Do Q /X2 Do q 100 0 0 100 0 0 cm /Im Do Q",
    "1 g 0 0 612 792 re f 0 g 10 10 m 20 20 l h W n BT /F1 10 Tf (clipped) Tj ET",
    "/C1 cs 0.1 0.2 0.3 0.4 sc /C2 cs 1 0 0 scn 0.5 0 0 0.1 k 1 1 1 rg 0.9 g",
    "/G1 gs BT /F1 10 Tf 7 Tr (hidden) Tj ET /G2 gs /Artifact BMC BT (art) Tj ET EMC",
    "/Span <</ActualText (x)>> BDC BT /F1 10 Tf 3 Tr (tagged) Tj ET EMC",
    "BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02\x03\x04 EI BT /F1 10 Tf (after) Tj ET"s,
    "q q q Q Q Q Q [1 [2 [3]]] TJ <</A 1>> 1 2 3 4 5 6 7 cm BX /Foo bar EX",
};

// ToUnicode-style maps: a one-byte map with bfchar and bfrange entries, one built on Identity-H
// with cid ranges, and a three-byte codespace.
const std::vector<std::string> kCMaps = {
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def\n"
    "1 begincodespacerange <00> <FF> endcodespacerange\n"
    "2 beginbfchar <20> <0020> <41> <00410042> endbfchar\n"
    "2 beginbfrange <61> <7A> <0061> <80> <82> [<00E9> <D83DDE00> <FFFD>] endbfrange\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end",
    "/Identity-H usecmap 2 begincodespacerange <0000> <7FFF> <8000> <FFFF> endcodespacerange\n"
    "1 begincidrange <0000> <00FF> 0 endcidrange 1 begincidchar <8140> 633 endcidchar\n"
    "1 beginbfrange <0100> <01FF> <3000> endbfrange",
    "1 begincodespacerange <000000> <FFFFFF> endcodespacerange 1 beginbfrange <000000> "
    "<FFFFFF> <0041> endbfrange",
};

// Regex seeds for the index target. They include anchors alone, an empty alternative, non-ASCII
// literals and an unbalanced "(".
const std::vector<std::string> kPatterns = {
    "total",
    "\\d+",
    "(\\d+)[/-](\\d+)[/-](\\d{2,4})",
    "[\\d,]+\\.\\d\\d",
    "(?i)invoice\\s+no\\.",
    "\\w+",
    "^",
    "$",
    "a|b|",
    "(?:caf\u00e9|na\u00efve)",
    "(",
    "\\p{L}+\\s*:",
};

void add_documents(SeedWriter& seeds, const std::string& pdf) {
  // The lexer target first reads one option byte and a four-byte length. With five zero bytes, bit
  // 0 is clear, so stream data is read up to endstream. The parser seed's zero byte means no
  // password.
  seeds.add("lexer", "\x00\x00\x00\x00\x00"s + pdf);
  seeds.add("parser", "\x00"s + pdf);
  seeds.add("document", "\x01"s + pdf);
}

std::string fixture_document() {
  // Copies every fixture object into the writer under its own number, so the pages' shared
  // resources can refer to them.
  const tressa::testing::ResourceFixture fixture = tressa::testing::make_resource_fixture();
  tressa::testing::PdfWriter writer;
  for (const auto& [id, object] : fixture.doc.objects) writer.set(id.number, object);
  std::vector<tressa::testing::PageDescription> pages;
  for (const std::string& content : kContentStreams) {
    tressa::testing::PageDescription page;
    page.contents = {content};
    page.resources = *fixture.resources.as_dict();
    // Odd-numbered pages are compressed and even ones are not, so both forms of content appear in
    // one file.
    page.compress = pages.size() % 2 == 1;
    pages.push_back(std::move(page));
  }
  // Indices 1 and 2 exist because kContentStreams has 11 entries, which gives 11 pages.
  pages[1].extra.set("Rotate", obj::num(90));
  pages[2].extra.set("CropBox",
                     obj::array({obj::num(0), obj::num(0), obj::num(300), obj::num(300)}));
  const uint32_t catalog = tressa::testing::add_page_tree(writer, pages);
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

std::string annotated_document() {
  tressa::testing::PdfWriter writer;
  // The widget's normal appearance is its own Form XObject with a 100 by 20 BBox. Its text lives
  // only in the annotation and not in the page contents.
  const uint32_t appearance = writer.add_stream(
      "BT /F1 9 Tf 2 2 Td (field value) Tj ET",
      obj::dictionary(
          {{"Subtype", obj::name("Form")},
           {"BBox", obj::array({obj::num(0), obj::num(0), obj::num(100), obj::num(20)})}}));
  const uint32_t annot = writer.add(
      obj::dict({{"Type", obj::name("Annot")},
                 {"Subtype", obj::name("Widget")},
                 {"Rect", obj::array({obj::num(100), obj::num(100), obj::num(200), obj::num(120)})},
                 {"AP", obj::dict({{"N", obj::ref(appearance)}})}}));
  tressa::testing::PageDescription page;
  page.contents = {"BT /F1 12 Tf 72 700 Td (Form page) Tj ET"};
  page.extra.set("Annots", obj::array({obj::ref(annot)}));
  const uint32_t catalog = tressa::testing::add_page_tree(writer, {page});
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}));
}

std::string object_stream_document(tressa::testing::XrefKind xref) {
  tressa::testing::PdfWriter writer;
  // The content stream is written on its own, outside the object stream.
  const uint32_t content = writer.add_stream("BT /F1 12 Tf 72 700 Td (Packed) Tj ET", {}, true);
  // Numbers are reserved first so that the four packed dictionaries can refer to one another
  // before any of them is written.
  const uint32_t catalog = writer.reserve(), pages = writer.reserve(), page = writer.reserve();
  const uint32_t font = writer.reserve();
  writer.add_object_stream(
      {{catalog, obj::dict({{"Type", obj::name("Catalog")}, {"Pages", obj::ref(pages)}})},
       {pages, obj::dict({{"Type", obj::name("Pages")},
                          {"Kids", obj::array({obj::ref(page)})},
                          {"Count", obj::num(1)}})},
       {page,
        obj::dict({{"Type", obj::name("Page")},
                   {"Parent", obj::ref(pages)},
                   {"Contents", obj::ref(content)},
                   {"Resources", obj::dict({{"Font", obj::dict({{"F1", obj::ref(font)}})}})}})},
       {font, obj::dict({{"Type", obj::name("Font")},
                         {"Subtype", obj::name("Type1")},
                         {"BaseFont", obj::name("Times-Roman")}})}});
  // The same objects are written with each requested cross-reference kind, so the parser sees
  // table, stream, broken and missing variants of one file.
  return writer.finish(obj::dictionary({{"Root", obj::ref(catalog)}}), xref);
}

// The binary form of the index of `pdf` with its styles, with and without
// character boxes, and of one block's characters.
void add_serialized_index(SeedWriter& seeds, const std::string& pdf) {
  const tressa::extract::ExtractTextResult result = tressa::testing::extract_pdf(pdf);
  // Dereferences large_image_pages and page_rects below without checks, so extract_pdf is expected
  // to fill both.
  const tressa::index::DocumentDiagnostics diagnostics{
      *result.large_image_pages, result.large_image_presence, result.obfuscated_text_present};
  const auto chars = std::make_shared<const tressa::text::BlockChars>(*result.chars);
  const auto styles = std::make_shared<const tressa::text::StyleTable>(result.styles);
  // Loops twice, with the characters and with an empty SharedBlockChars, which gives index seeds
  // with and without character boxes.
  for (const auto& shared : {chars, tressa::index::SharedBlockChars()}) {
    const auto index = tressa::index::TextBlockIndex::from_parts(result.blocks, shared,
                                                                 *result.page_rects, styles);
    // A zero option byte leaves bit 0 clear, so the index_serialization target reads these bytes
    // with no CRC rewritten.
    seeds.add("index_serialization", "\x00"s + tressa::index::serialize_index(index, diagnostics));
  }
  // The character-list seed uses only block 0, with that block's page, rect and style.
  if (!result.blocks.empty()) {
    const tressa::text::TextBlock& block = result.blocks[0];
    seeds.add("index_serialization", "\x00"s + tressa::index::serialize_char_boxes(
                                                   result.chars->block(0), block.page_index,
                                                   block.rect, result.styles, block.style));
  }
}

void add_written_seeds(SeedWriter& seeds) {
  using tressa::testing::XrefKind;
  // A one-page document, then a three-page one with the second argument true.
  add_documents(seeds, tressa::testing::make_simple_document({kContentStreams[0]}));
  add_documents(seeds, tressa::testing::make_simple_document(
                           {kContentStreams[0], kContentStreams[5], kContentStreams[7]}, true));
  add_documents(seeds, fixture_document());
  add_serialized_index(seeds, fixture_document());
  add_documents(seeds, annotated_document());
  // One object-stream document for each of the four cross-reference kinds.
  for (XrefKind kind : {XrefKind::Table, XrefKind::Broken, XrefKind::Missing, XrefKind::Stream}) {
    add_documents(seeds, object_stream_document(kind));
  }
  // Encrypted: the parser seed carries the password the file needs.
  const tressa::testing::EncryptionParams params[] = {
      tressa::testing::encryption_params(1, 2, 40, false, "", "owner"),
      tressa::testing::encryption_params(2, 3, 128, false, "user", "owner"),
      tressa::testing::encryption_params(4, 4, 128, true, "user", ""),
      tressa::testing::encryption_params(5, 6, 256, true, "user", "owner"),
  };
  // Each encrypted file is seeded twice. Here it is passed with its user password, length byte
  // first. add_documents then passes it with no password, which exercises the failing path.
  for (const auto& p : params) {
    const std::string pdf =
        tressa::testing::encrypt_pdf(tressa::testing::simple_document("Secret text"), p);
    // Bit 0 of 0x01 makes the parser target read a password, whose length the next byte gives and
    // which the target masks to 0..63.
    seeds.add("parser", "\x01"s + char(p.user_password.size()) + p.user_password + pdf);
    add_documents(seeds, pdf);
  }
  for (const std::string& content : kContentStreams) {
    // Content seeds start with option 3, and the lexer seeds with five zero option bytes.
    seeds.add("content", "\x03"s + content);
    seeds.add("lexer", "\x00\x00\x00\x00\x00"s + content);
  }
  // The form-XObject stream once more, under option byte 0.
  seeds.add("content", "\x00"s + kContentStreams[4]);
  // Bit 0 of the first byte is set, so the lexer target takes stream data by declared length, read
  // from the next four bytes, and not up to endstream.
  seeds.add("lexer",
            "\x01\x05\x00\x00\x00 1 0 obj <</Length 5>> stream\r\nabcde\nendstream endobj"s);
  for (const std::string& cmap : kCMaps) seeds.add("cmap", cmap);
  // Texts: a CID content stream, a CMap, a 3002-byte run that compresses well, and 100 zero bytes.
  const std::string texts[] = {kContentStreams[1], kCMaps[0], std::string(3000, 'x') + "yz",
                               std::string(100, '\0')};
  for (const std::string& text : texts) {
    // cap_prefix(22, 0) caps output at 2^22 - 1 = 4194303 bytes, above every text here.
    // cap_prefix(6, 1) caps it at 2^6 - 1 + 1 = 64 bytes, below three of the four texts.
    seeds.add("flate", cap_prefix(22, 0) + tressa::testing::deflate(text));
    seeds.add("flate", cap_prefix(6, 1) + tressa::testing::deflate(text));
    seeds.add("ascii_hex", cap_prefix(22, 0) + ascii_hex_encode(text));
    seeds.add("ascii85", cap_prefix(22, 0) + ascii85_encode(text));
    seeds.add("run_length", cap_prefix(22, 0) + run_length_encode(text));
    seeds.add("brotli", cap_prefix(22, 0) + brotli_encode(text));
    // The lzw target uses early change when bit 0 of its first byte is clear. So 0x00 goes with
    // lzw_encode(..., true) and 0x01 with false.
    seeds.add("lzw", "\x00"s + cap_prefix(22, 0) + lzw_encode(text, true));
    seeds.add("lzw", "\x01"s + cap_prefix(22, 0) + lzw_encode(text, false));
  }
  // PNG rows (Up, Paeth, Sub, Average) and TIFF data.
  const std::string rows =
      "\x02\x01\x02\x03\x04\x05\x06\x04\x01\x01\x01\x01\x01\x01"
      "\x01\x10\x20\x30\x40\x50\x60\x03\xff\x00\xff\x00\x10\x01"s;
  // Each seed puts the same rows under a different predictor, color count, depth and width. The
  // last one uses 100000 columns and so takes the five-byte column form.
  seeds.add("predictor", predictor_prefix(12, 1, 8, 6) + rows);
  seeds.add("predictor", predictor_prefix(15, 3, 8, 2) + rows);
  seeds.add("predictor", predictor_prefix(15, 1, 16, 3) + rows);
  seeds.add("predictor", predictor_prefix(2, 2, 4, 5) + rows);
  seeds.add("predictor", predictor_prefix(2, 1, 1, 100000) + rows);
  // Every predefined CMap over Shift-JIS, EUC, UTF-16 and UTF-8 bytes, and
  // glyph names.
  const std::string mixed =
      "\x82\xa0\x82\xa2 A\x81\x40\xb0\xa1\x00\x41\x4e\x00\xd8\x3d\xde\x00"
      "\xe4\xb8\x80\xf0\x9f\x98\x80\x8e\xa1\xa1\xa1\xff\xfe"s;
  // (The first byte picks a CMap modulo their number.)
  for (size_t i = 0; i < 256; ++i) {
    seeds.add("predefined_cmap", std::string(1, char(i)) + mixed);
  }
  for (const char* name :
       {"uni20AC0041", "f_f_i.alt", "u1F600", "a12", "Euro", "square_triangle", "uniD835DC00"}) {
    // A zero first byte followed by a bare glyph name.
    seeds.add("predefined_cmap", "\x00"s + name);
  }
  // Chains: each filter, two-stage chains, the PNG (Up, 4 columns) and TIFF
  // predictors, and chains an image, unknown or Crypt filter cuts.
  const tressa::filters::PredictorParams png{13, 1, 8, 4}, tiff{2, 1, 8, 1};
  for (const std::string& text : {kContentStreams[1], std::string(3000, 'x') + "yz"}) {
    // AHx then Flate, matching ascii_hex_encode(deflate(text)). The cap is 2^19 - 1 = 524287.
    seeds.add("filter_chain", chain_seed({{0, 0}, {3, 0}}, 19, 0, ascii_hex_encode(deflate(text))));
    seeds.add("filter_chain",
              chain_seed({{1, 0}, {2, 0}}, 6, 1, ascii85_encode(lzw_encode(text, true))));
    seeds.add("filter_chain", chain_seed({{0x82, 0}}, 19, 0, lzw_encode(text, false)));
    // Run length and then Crypt. The data holds only the run-length encoding.
    seeds.add("filter_chain", chain_seed({{4, 0}, {6, 0}}, 19, 0, run_length_encode(text)));
    // Brotli, image, Flate, with data from Brotli alone. The cap is 2^10 - 1 + 2 = 1025.
    seeds.add("filter_chain", chain_seed({{5, 0}, {7, 0}, {3, 0}}, 10, 2, brotli_encode(text)));
    seeds.add("filter_chain",
              chain_seed({{3, 0x0e}}, 7, 0, deflate(tressa::testing::png_encode(text, png, 0))));
    seeds.add("filter_chain",
              chain_seed({{3, 0x01}}, 19, 0, deflate(tressa::testing::tiff_encode(text, tiff))));
    // The unknown kind (8) comes before Flate.
    seeds.add("filter_chain", chain_seed({{8, 0}, {3, 0}}, 19, 0, deflate(text)));
  }
  // Fonts around one TrueType program: simple, symbolic, without widths,
  // with a named encoding, composite, with a CIDToGIDMap, without height.
  const std::string program = truetype_program();
  // Seven option bytes over the same program, one for each font form listed above.
  for (const char options : {0x00, 0x08, 0x20, 0x30, 0x04, 0x14, 0x84}) {
    seeds.add("font_program", std::string(1, options) + program);
  }
  seeds.add("font_program", "\x44\x03\x00\x00\x00\x02\x00\x01"s + program);
  // Each pattern is seeded under two different option headers.
  for (const std::string& pattern : kPatterns) {
    seeds.add("index", "\x00\x3f\x3f\xc0\xc0\x40\x20"s + pattern);
    seeds.add("index", "\x0f\x00\x00\xff\xff\xff\x80"s + pattern);
  }
}

// The stream's first filter name, or "" when it has none.
std::string first_filter(const tressa::parser::PdfDoc& doc, const tressa::model::Stream& stream) {
  // Filter may be a single name or an array, and only the array's first element counts. The result
  // is empty when Filter is absent, is an empty array, or is not a name.
  const Object* first = doc.get(stream.dict, "Filter");
  if (const auto* array = first ? first->as_array() : nullptr) first = doc.get(*array, 0);
  const std::string* name = first ? first->as_name() : nullptr;
  return name ? *name : "";
}

void add_stream_slices(SeedWriter& seeds, const tressa::parser::PdfDoc& doc) {
  // Matches the first filter name to its decoder target. Streams with any other first filter are
  // not used.
  static const std::map<std::string, std::string> kTargets = {
      {"FlateDecode", "flate"},          {"LZWDecode", "lzw"},
      {"ASCII85Decode", "ascii85"},      {"ASCIIHexDecode", "ascii_hex"},
      {"RunLengthDecode", "run_length"}, {"BrotliDecode", "brotli"}};
  std::map<std::string, size_t> taken;
  for (const auto& [id, object] : doc.objects) {
    const tressa::model::Stream* stream = object.as_stream();
    // Streams longer than kSliceLimit are skipped and never cut, so each stream seed is a whole
    // encoded stream.
    if (!stream || stream->data.size() > kSliceLimit) continue;
    const auto target = kTargets.find(first_filter(doc, *stream));
    // The post-increment counts before comparing, so at most 4 streams per target come from one
    // file.
    if (target == kTargets.end() || taken[target->second]++ >= kSlicesPerFile) continue;
    // The lzw target reads an option byte first. Zero picks early change.
    const std::string prefix = target->second == "lzw" ? "\x00"s : ""s;
    seeds.add_slice(target->second, prefix + cap_prefix(22, 0) + stream->data);
    const tressa::model::Dictionary* dict = doc.get_dict(stream->dict, "DecodeParms");
    const Object* predictor = dict ? dict->find("Predictor") : nullptr;
    // The short circuit means the predictor tally grows only for Flate streams whose DecodeParms
    // has Predictor. It grows even if decoding fails below.
    if (!predictor || target->second != "flate" || taken["predictor"]++ >= kSlicesPerFile) continue;
    // Reads an integer entry of DecodeParms, or the fallback when the entry is absent or not an
    // integer.
    auto entry = [&](const char* key, int64_t fallback) {
      const Object* value = dict->find(key);
      return value && value->as_integer() ? *value->as_integer() : fallback;
    };
    // The stream is decoded through the document and cut to 16384 bytes. The predictor target then
    // gets the matching option bytes.
    if (std::optional<std::string> decoded = tressa::document::decode_stream(doc, object)) {
      seeds.add_slice("predictor",
                      predictor_prefix(entry("Predictor", 1), entry("Colors", 1),
                                       entry("BitsPerComponent", 8), entry("Columns", 1)) +
                          decoded->substr(0, kSliceLimit));
    }
  }
}

void add_page_slices(SeedWriter& seeds, const tressa::parser::PdfDoc& doc) {
  size_t taken = 0;
  for (const Object& page : tressa::document::collect_pages(doc)) {
    const tressa::model::Dictionary* dict = page.as_dict();
    const Object* contents = dict ? dict->find("Contents") : nullptr;
    // Stops at the first page without Contents, or once 4 content seeds are taken.
    if (!contents || taken >= kSlicesPerFile) break;
    const Object& resolved = doc.resolve(*contents);
    // Contents may be one stream or an array of them. Only the array's first stream is used. A
    // non-array value is passed unresolved and left to decode_stream.
    const Object& first = resolved.as_array() && !resolved.as_array()->empty()
                              ? resolved.as_array()->front()
                              : *contents;
    if (std::optional<std::string> content = tressa::document::decode_stream(doc, first)) {
      // An empty decode counts toward the four but adds no seed.
      if (!content->empty()) seeds.add_slice("content", "\x03"s + *content);
      ++taken;
    }
  }
  taken = 0;
  for (const auto& [id, object] : doc.objects) {
    const tressa::model::Dictionary* font = object.as_dict();
    // The limit is checked once per dictionary, and both keys of that dictionary may then add a
    // slice. One file can therefore give 5.
    if (!font || taken >= kSlicesPerFile) continue;
    for (const char* key : {"ToUnicode", "Encoding"}) {
      const Object* entry = doc.get(*font, key);
      // Only stream values are taken. A named Encoding is skipped.
      if (!entry || !entry->as_stream()) continue;
      if (std::optional<std::string> cmap = tressa::document::decode_stream(doc, *entry)) {
        seeds.add_slice("cmap", *cmap);
        ++taken;
      }
    }
  }
}

// Embedded font programs under the options of font_program_fuzzer.cc that
// match their key, as simple fonts and composite ones.
void add_font_programs(SeedWriter& seeds, const tressa::parser::PdfDoc& doc) {
  size_t taken = 0;
  for (const auto& [id, object] : doc.objects) {
    const tressa::model::Dictionary* descriptor = object.as_dict();
    if (!descriptor || taken >= kSlicesPerFile) continue;
    // The option byte paired with each font-file key. Setting 0x04 below makes the composite form
    // of the same program.
    const std::pair<const char*, char> kKeys[] = {
        {"FontFile2", 0x00}, {"FontFile", 0x01}, {"FontFile3", 0x03}};
    for (const auto& [key, options] : kKeys) {
      const Object* entry = descriptor->find(key);
      if (!entry) continue;
      const std::optional<std::string> program = tressa::document::decode_stream(doc, *entry);
      // Programs that fail to decode, are empty, or are over 65536 bytes are skipped. Larger
      // programs are not cut.
      if (!program || program->empty() || program->size() > kWholeFileLimit) continue;
      const char composite = char(options | 0x04);
      // Counts the program only when both the simple and the composite seed are accepted. If the
      // first is refused, the second is not tried.
      if (seeds.add_slice("font_program", std::string(1, options) + *program, kWholeFileLimit) &&
          seeds.add_slice("font_program", std::string(1, composite) + *program, kWholeFileLimit)) {
        ++taken;
      }
    }
  }
}

void add_corpus_slices(SeedWriter& seeds) {
  for (const tressa::testing::CorpusEntry& entry : tressa::testing::corpus_entries()) {
    const std::optional<std::string> bytes = tressa::testing::read_file(entry.path);
    // Files that cannot be read are skipped without a message.
    if (!bytes) continue;
    seeds.add_slice("lexer", "\x00\x00\x00\x00\x00"s + bytes->substr(0, kSliceLimit));
    const std::string& password = entry.user_password;
    // Parser and document seeds take whole files only. The document seed has no password field, so
    // encrypted corpus files are kept from it.
    if (bytes->size() <= kWholeFileLimit) {
      seeds.add_slice("parser", "\x01"s + char(password.size()) + password + *bytes);
      if (password.empty()) seeds.add_slice("document", "\x01"s + *bytes);
    }
    tressa::parser::ParseResult parsed =
        tressa::parser::Parser(*bytes).parse_with_password(password);
    const auto* doc = std::get_if<tressa::parser::PdfDoc>(&parsed);
    if (!doc) continue;
    add_stream_slices(seeds, *doc);
    add_page_slices(seeds, *doc);
    add_font_programs(seeds, *doc);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [--no-corpus]\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code error;
  // Clears earlier seeds first. The error_code overload reports failure in `error` instead of
  // throwing, and that result is not checked.
  fs::remove_all(root, error);
  SeedWriter seeds(root);
  add_written_seeds(seeds);
  // The corpus is read unless the second argument is exactly --no-corpus. Any other second
  // argument still reads it.
  if (argc < 3 || std::string_view(argv[2]) != "--no-corpus") add_corpus_slices(seeds);
  // Only targets with at least one newly written file appear, in name order.
  for (const auto& [target, count] : seeds.counts())
    std::printf("%-12s %zu seeds\n", target.c_str(), count);
  return 0;
}
