// Reproducible byte strings for round-trip tests of decoders.
#ifndef TRESSA_TESTING_SAMPLE_BYTES_H_
#define TRESSA_TESTING_SAMPLE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace tressa::testing {

// `size` bytes drawn from the first `alphabet` byte values (1 to 256) by a
// generator seeded with `seed`: a small alphabet gives data that compresses
// like text, 256 gives incompressible data.
std::string sample_bytes(size_t size, uint32_t seed, int alphabet = 256);

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_SAMPLE_BYTES_H_
