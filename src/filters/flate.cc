/*
 * Inflates zlib data, feeding at most 32 KiB of input per chunk. Output goes into a buffer that
 * doubles from 64 KiB up to the cap. Whatever was produced is kept when the data ends, breaks or
 * fills the cap.
 */
#include "filters/flate.h"

#include <zlib.h>

#include <algorithm>

namespace tressa::filters {
namespace {

constexpr size_t kInputChunk = 32 * 1024;
constexpr size_t kInitialOutput = 64 * 1024;

}  // namespace

std::string flate_decode(std::string_view data, size_t max_output) {
  std::string out;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return out;
  size_t consumed = 0;
  size_t produced = 0;
  int status = Z_OK;
  while (status == Z_OK && produced < max_output) {
    if (zs.avail_in == 0) {
      if (consumed == data.size()) break;  // truncated input
      size_t chunk = std::min(kInputChunk, data.size() - consumed);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
      zs.avail_in = static_cast<uInt>(chunk);
      consumed += chunk;
    }
    if (produced == out.size()) {
      size_t grown = std::max(kInitialOutput, out.size() * 2);
      out.resize(std::min(grown, max_output));
    }
    // avail_out is a 32-bit uInt, so one call gets at most UINT32_MAX bytes of room.
    size_t room = std::min<size_t>(out.size() - produced, UINT32_MAX);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = static_cast<uInt>(room);
    status = inflate(&zs, Z_NO_FLUSH);
    // The room minus what remains gives the bytes this call wrote.
    produced += room - zs.avail_out;
    // Z_BUF_ERROR only means no progress was possible with this buffer.
    if (status == Z_BUF_ERROR && zs.avail_in == 0 && zs.avail_out > 0) status = Z_OK;
  }
  inflateEnd(&zs);
  // Drops the unused tail of the last grown buffer.
  out.resize(produced);
  return out;
}

}  // namespace tressa::filters
