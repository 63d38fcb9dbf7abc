// Fuzz target: one page-level content stream against the fixed resources of
// testing/resource_fixture.h (every kind of font, Forms that invoke each
// other, an image, graphics states, colour spaces). The first byte chooses
// whether a clip rectangle is set (bit 0) and image draws are recorded (bit
// 1); the rest is the content stream.
#include <cstdint>
#include <optional>

#include "fuzz_input.h"
#include "testing/extraction_fixtures.h"
#include "testing/resource_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const tressa::testing::ResourceFixture fixture = tressa::testing::make_resource_fixture();
  tressa::fuzz::FuzzInput input(data, size);
  const uint8_t options = input.take_byte();
  std::optional<tressa::geometry::Rect> clip;
  if (options & 1) clip = tressa::geometry::Rect{0, 0, 300, 400};
  std::optional<tressa::geometry::Rect> page_rect;
  if (options & 2) page_rect = tressa::geometry::Rect{0, 0, 612, 792};
  tressa::testing::run_content(fixture.doc, &fixture.resources, input.rest(), clip, page_rect);
  return 0;
}
