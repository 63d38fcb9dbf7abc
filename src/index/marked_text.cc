#include "index/marked_text.h"

#include <algorithm>

#include "base/unicode_text.h"

namespace tressa::index {
namespace {

bool is_lead_marker(char c) { return c == kWordLeadMarker || c == kOtherLeadMarker; }
bool is_trail_marker(char c) { return c == kWordTrailMarker || c == kOtherTrailMarker; }

// The offset just after the character of the marked copy starting at `pos`
// (a character boundary before the end).
size_t next_marked_boundary(std::string_view bytes, size_t pos) {
  if (bytes[pos] == '\n') return pos + 1;
  // The character's own bytes decode the same way between its markers as
  // in the text: its trailing marker is ASCII and ends any sequence.
  return base::decode_utf8_at(bytes, pos + 1).next + 1;
}

}  // namespace

MarkedText mark_text(std::string_view text) {
  MarkedText out;
  out.bytes.reserve(text.size() * 3);
  out.anchors.reserve(text.size() / kMarkedAnchorSpacing + 1);
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) {
    if (count % kMarkedAnchorSpacing == 0) out.anchors.push_back({out.bytes.size(), pos});
    if (text[pos] == '\n') {
      out.bytes.push_back('\n');
      ++pos;
      continue;
    }
    const base::DecodedChar d = base::decode_utf8_at(text, pos);
    const bool word = base::is_word_char(d.ch);  // U+FFFD of an ill-formed part is not
    out.bytes.push_back(word ? kWordLeadMarker : kOtherLeadMarker);
    out.bytes.append(text.substr(pos, d.next - pos));
    out.bytes.push_back(word ? kWordTrailMarker : kOtherTrailMarker);
    pos = d.next;
  }
  return out;
}

bool is_char_boundary(const MarkedText& marked, size_t pos) {
  const std::string& b = marked.bytes;
  if (pos > b.size()) return false;
  const bool after = pos == 0 || b[pos - 1] == '\n' || is_trail_marker(b[pos - 1]);
  const bool before = pos == b.size() || b[pos] == '\n' || is_lead_marker(b[pos]);
  return after && before;
}

size_t plain_offset(const MarkedText& marked, size_t pos) {
  auto it = std::upper_bound(marked.anchors.begin(), marked.anchors.end(), pos,
                             [](size_t p, const MarkedAnchor& a) { return p < a.marked; });
  if (it == marked.anchors.begin()) return 0;
  --it;
  size_t at = it->marked;
  size_t plain = it->plain;
  const std::string_view bytes = marked.bytes;
  while (at < pos && at < bytes.size()) {
    const size_t next = next_marked_boundary(bytes, at);
    plain += bytes[at] == '\n' ? 1 : next - at - 2;
    at = next;
  }
  return plain;
}

}  // namespace tressa::index
