// Options for a fuzz target, read off the front of its input: each take_*
// call consumes bytes from the front, and what is left is the payload. An
// input too short for an option reads zeros, so every input is valid.
#ifndef TRESSA_FUZZ_FUZZ_INPUT_H_
#define TRESSA_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tressa::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  uint8_t take_byte() {
    if (rest_.empty()) return 0;
    const auto value = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
  }
  // Four bytes, little-endian.
  uint32_t take_u32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{take_byte()} << (8 * i);
    return value;
  }
  // A byte mapped onto [low, high] in 256 steps.
  double take_fraction(double low, double high) {
    return low + (high - low) * (take_byte() / 255.0);
  }
  // Up to `count` bytes.
  std::string_view take(size_t count) {
    const std::string_view piece = rest_.substr(0, count);
    rest_.remove_prefix(piece.size());
    return piece;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace tressa::fuzz

#endif  // TRESSA_FUZZ_FUZZ_INPUT_H_
