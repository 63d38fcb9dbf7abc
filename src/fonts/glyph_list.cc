// Glyph name -> Unicode by the Adobe Glyph List rules (see glyph_list.h).
#include "fonts/glyph_list.h"

#include <string_view>
#include <unordered_map>

#include "base/utf16.h"
#include "fonts/glyph_list_tables.h"

namespace tressa::fonts {
namespace {

using glyph_list_tables::GlyphListEntry;
using glyph_list_tables::GlyphListTable;

std::string_view entry_name(const GlyphListTable& table, const GlyphListEntry& entry) {
  return table.names.substr(entry.name_offset, entry.name_size);
}

// The entries of a list by name, built once on first use (the lists hold a
// few thousand names; a font asks for hundreds).
using EntryIndex = std::unordered_map<std::string_view, const GlyphListEntry*>;

EntryIndex make_index(const GlyphListTable& table) {
  EntryIndex index;
  index.reserve(table.entries.size());
  for (const GlyphListEntry& entry : table.entries) index.emplace(entry_name(table, entry), &entry);
  return index;
}

const GlyphListEntry* find_entry(const GlyphListTable& table, std::string_view name) {
  static const EntryIndex adobe = make_index(glyph_list_tables::kAdobeGlyphList);
  static const EntryIndex zapf = make_index(glyph_list_tables::kZapfDingbatsGlyphList);
  static const EntryIndex tex = make_index(glyph_list_tables::kTexGlyphList);
  const EntryIndex& index = &table == &glyph_list_tables::kAdobeGlyphList ? adobe
                            : &table == &glyph_list_tables::kTexGlyphList ? tex
                                                                          : zapf;
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

void push(GlyphNameText& out, char32_t c) {
  if (out.size < kMaxGlyphNameChars) out.chars[out.size++] = c;
}

void push_entry(GlyphNameText& out, const GlyphListEntry& entry) {
  if (entry.char_count == 1) {
    push(out, entry.value);
    return;
  }
  for (size_t i = 0; i < entry.char_count; ++i) {
    push(out, glyph_list_tables::kGlyphSequences[entry.value + i]);
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of at most eight hexadecimal digits, or -1 when one is not.
int64_t hex_value(std::string_view digits) {
  int64_t value = 0;
  for (char c : digits) {
    int digit = hex_digit(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// A four-digit group as a UTF-16 code unit for the surrogate tests.
char32_t unit(int64_t v) { return static_cast<char32_t>(v); }

// "uni" components: groups of four digits. The whole component is checked
// before anything is added, so that a bad group anywhere gives nothing.
bool read_uni(std::string_view digits, GlyphNameText& out) {
  if (digits.empty() || digits.size() % 4 != 0) return false;
  auto group = [&](size_t i) { return hex_value(digits.substr(4 * i, 4)); };
  const size_t groups = digits.size() / 4;
  for (size_t i = 0; i < groups; ++i) {
    int64_t v = group(i);
    if (v < 0 || base::is_trail_surrogate(unit(v))) return false;
    if (base::is_lead_surrogate(unit(v))) {
      if (i + 1 >= groups || !base::is_trail_surrogate(unit(group(i + 1)))) return false;
      ++i;
    }
  }
  for (size_t i = 0; i < groups && out.size < kMaxGlyphNameChars; ++i) {
    int64_t v = group(i);
    if (base::is_lead_surrogate(unit(v))) {
      v = base::combine_surrogates(unit(v), unit(group(i + 1)));
      ++i;
    }
    push(out, static_cast<char32_t>(v));
  }
  return true;
}

// "u" components: four to six digits, one Unicode scalar value.
bool read_u(std::string_view digits, GlyphNameText& out) {
  if (digits.size() < 4 || digits.size() > 6) return false;
  int64_t v = hex_value(digits);
  if (v < 0 || v > 0x10FFFF || base::is_surrogate(unit(v))) return false;
  push(out, static_cast<char32_t>(v));
  return true;
}

void read_component(std::string_view component, GlyphList list, GlyphNameText& out) {
  if (component.empty()) return;
  if (list == GlyphList::kZapfDingbats) {
    if (const auto* entry = find_entry(glyph_list_tables::kZapfDingbatsGlyphList, component)) {
      push_entry(out, *entry);
      return;
    }
  }
  if (const auto* entry = find_entry(glyph_list_tables::kAdobeGlyphList, component)) {
    push_entry(out, *entry);
    return;
  }
  if (component.starts_with("uni") && read_uni(component.substr(3), out)) return;
  if (component.starts_with("u") && read_u(component.substr(1), out)) return;
  // Names TeX fonts give their glyphs ("square", "triangle"), which Type 3
  // fonts of TeX documents carry into their encodings.
  if (const auto* entry = find_entry(glyph_list_tables::kTexGlyphList, component)) {
    push_entry(out, *entry);
  }
}

}  // namespace

GlyphNameText glyph_name_to_unicode(std::string_view name, GlyphList list) {
  GlyphNameText out;
  name = name.substr(0, name.find('.'));
  // Every pass takes at least one byte off the name.
  while (!name.empty() && out.size < kMaxGlyphNameChars) {
    const size_t cut = name.find('_');
    read_component(name.substr(0, cut), list, out);
    if (cut == std::string_view::npos) break;
    name.remove_prefix(cut + 1);
  }
  return out;
}

}  // namespace tressa::fonts
