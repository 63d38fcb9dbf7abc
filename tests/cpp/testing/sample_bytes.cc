/*
 * Draws each byte uniformly from 0 to alphabet - 1 with std::mt19937 seeded by seed, so equal
 * arguments give equal bytes with a given standard library.
 */
#include "testing/sample_bytes.h"

#include <random>

namespace tressa::testing {

std::string sample_bytes(size_t size, uint32_t seed, int alphabet) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, alphabet - 1);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(byte(generator));
  return out;
}

}  // namespace tressa::testing
