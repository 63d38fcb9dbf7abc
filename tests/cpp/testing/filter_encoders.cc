#include "testing/filter_encoders.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace tressa::testing {

// ASCII85 with 'z' for zero groups and the "~>" end, as PDF writers make it.
std::string ascii85_encode(std::string_view data) {
  std::string out;
  for (size_t i = 0; i < data.size(); i += 4) {
    const size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) {
      word = word << 8 | (k < n ? static_cast<uint8_t>(data[i + k]) : 0);
    }
    if (n == 4 && word == 0) {
      out.push_back('z');
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k, word /= 85) digits[k] = static_cast<char>('!' + word % 85);
    out.append(digits, n + 1);
  }
  return out + "~>";
}

std::string ascii_hex_encode(std::string_view data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : data) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out + ">";
}

std::string run_length_encode(std::string_view data) {
  std::string out;
  for (size_t i = 0; i < data.size();) {
    size_t run = 1;
    while (i + run < data.size() && run < 128 && data[i + run] == data[i]) ++run;
    if (run > 1) {
      out.push_back(static_cast<char>(257 - run));
      out.push_back(data[i]);
    } else {
      // A literal run up to the next repeat.
      run = 1;
      while (i + run < data.size() && run < 128 &&
             (i + run + 1 >= data.size() || data[i + run] != data[i + run + 1])) {
        ++run;
      }
      out.push_back(static_cast<char>(run - 1));
      out.append(data.substr(i, run));
    }
    i += run;
  }
  return out + "\x80";
}

// Nine-bit codes, as at the start of a table.
std::string nine_bit_codes(const std::vector<int>& codes) {
  CodeWriter writer;
  for (int code : codes) writer.put(code, 9);
  return writer.finish();
}

// An LZW encoder as PDF writers use it: a clear code first, the end code
// last; once the table is full it either clears it or keeps it unchanged.
std::string lzw_encode(std::string_view data, bool early_change, WhenFull when_full) {
  CodeWriter writer;
  std::map<std::pair<int, uint8_t>, int> table;
  int next = 258;
  int written = 0;  // codes since the last clear
  // The decoder adds an entry on every code but the first after a clear, so
  // it reads code k with the width for 258 + k - 1 entries.
  auto put = [&](int code) {
    const int decoder_next = std::min(258 + std::max(written - 1, 0), 4096);
    int width = 9;
    while (width < 12 && decoder_next + (early_change ? 1 : 0) >= (1 << width)) ++width;
    writer.put(code, width);
    ++written;
  };
  put(256);
  written = 0;
  int current = -1;
  for (char ch : data) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (current < 0) {
      current = c;
      continue;
    }
    auto found = table.find({current, c});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    put(current);
    if (next < 4096) table[{current, c}] = next++;
    if (next == 4096 && when_full == WhenFull::Clear) {
      put(256);
      table.clear();
      next = 258;
      written = 0;
    }
    current = c;
  }
  if (current >= 0) put(current);
  put(257);
  return writer.finish();
}

// The bytes of one row of samples.
size_t row_bytes_of(const filters::PredictorParams& p) {
  return static_cast<size_t>(p.colors * p.bits_per_component * p.columns + 7) / 8;
}

namespace {

int paeth_predict(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

// PNG row filtering: row r is written with filter type (first_type + r) % 5.
std::string png_encode(std::string_view raw, const filters::PredictorParams& p, int first_type) {
  const size_t row_bytes = row_bytes_of(p);
  const size_t pixel_bytes = (static_cast<size_t>(p.colors) * p.bits_per_component + 7) / 8;
  auto at = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(raw[i])); };
  std::string out;
  for (size_t start = 0, r = 0; start < raw.size(); start += row_bytes, ++r) {
    const int type = static_cast<int>((first_type + r) % 5);
    out.push_back(static_cast<char>(type));
    for (size_t j = 0; j < std::min(row_bytes, raw.size() - start); ++j) {
      const int a = j >= pixel_bytes ? at(start + j - pixel_bytes) : 0;
      const int b = r > 0 ? at(start - row_bytes + j) : 0;
      const int c = r > 0 && j >= pixel_bytes ? at(start - row_bytes + j - pixel_bytes) : 0;
      const int predicted[] = {0, a, b, (a + b) / 2, paeth_predict(a, b, c)};
      out.push_back(static_cast<char>(at(start + j) - predicted[type]));
    }
  }
  return out;
}

// TIFF horizontal differencing of the whole samples of each row.
std::string tiff_encode(std::string raw, const filters::PredictorParams& p) {
  const size_t row_bytes = row_bytes_of(p);
  const int bits = static_cast<int>(p.bits_per_component);
  const size_t colors = static_cast<size_t>(p.colors);
  const unsigned mask = bits == 16 ? 0xFFFF : (1u << bits) - 1;
  for (size_t start = 0; start < raw.size(); start += row_bytes) {
    uint8_t* row = reinterpret_cast<uint8_t*>(raw.data()) + start;
    const size_t available = std::min(row_bytes, raw.size() - start) * 8 / bits;
    const size_t samples = std::min<size_t>(available, colors * p.columns);
    auto get = [&](size_t k) -> unsigned {
      if (bits == 16) return row[2 * k] << 8 | row[2 * k + 1];
      const size_t bit = k * bits;
      return (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
    };
    auto set = [&](size_t k, unsigned v) {
      if (bits == 16) {
        row[2 * k] = static_cast<uint8_t>(v >> 8);
        row[2 * k + 1] = static_cast<uint8_t>(v);
        return;
      }
      const size_t bit = k * bits;
      const int shift = static_cast<int>(8 - bits - bit % 8);
      row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~(mask << shift)) | (v << shift));
    };
    for (size_t k = samples; k-- > colors;) set(k, (get(k) - get(k - colors)) & mask);
  }
  return raw;
}

std::string brotli_encode(std::string_view data) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size());
  std::string out(size, '\0');
  const bool ok = BrotliEncoderCompress(
      BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
      reinterpret_cast<const uint8_t*>(data.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  EXPECT_TRUE(ok);
  out.resize(size);
  return out;
}

}  // namespace tressa::testing
