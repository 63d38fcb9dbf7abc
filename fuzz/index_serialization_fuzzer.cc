// Fuzz target: reading the binary form of an index (what pickling ships) and
// of a character list. Bit 0 of the first byte has the target put a correct
// CRC-32 at the end of the rest before reading it, so that inputs reach past
// the checksum. An index that reads back must build with its styles, and
// written again it must read back to the same bytes once more.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

#include "fuzz_input.h"
#include "index/index_serialization.h"

namespace {

using namespace tressa::index;

void put_crc(std::string& bytes) {
  if (bytes.size() < 4) return;
  const size_t body = bytes.size() - 4;
  const uint32_t crc = static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(body)));
  for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<char>(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tressa::fuzz::FuzzInput input(data, size);
  const bool fix_crc = input.take_byte() & 1;
  std::string bytes(input.rest());
  if (fix_crc) put_crc(bytes);
  (void)deserialize_char_boxes(bytes);
  auto read = deserialize_index(bytes);
  auto* content = std::get_if<IndexContent>(&read);
  if (!content) return 0;
  SharedBlockChars chars;
  if (content->chars) chars = std::make_shared<const tressa::text::BlockChars>(*content->chars);
  const TextBlockIndex index =
      TextBlockIndex::from_parts(content->blocks, chars, content->page_rects,
                                 std::make_shared<const tressa::text::StyleTable>(content->styles));
  const std::string written = serialize_index(index, content->diagnostics);
  auto again = deserialize_index(written);
  auto* reread = std::get_if<IndexContent>(&again);
  if (!reread) std::abort();
  SharedBlockChars reread_chars;
  if (reread->chars) {
    reread_chars = std::make_shared<const tressa::text::BlockChars>(*reread->chars);
  }
  const TextBlockIndex copy =
      TextBlockIndex::from_parts(reread->blocks, reread_chars, reread->page_rects,
                                 std::make_shared<const tressa::text::StyleTable>(reread->styles));
  if (serialize_index(copy, reread->diagnostics) != written) std::abort();
  return 0;
}
