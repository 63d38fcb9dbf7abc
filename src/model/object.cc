/*
 * Implements the out-of-line members of the dictionary entry store and the typed accessors of
 * Object. Entries live in one flat vector of (key, value) pairs; once the count passes
 * kIndexedSize, a linear-probing table of entry positions sits beside them, and every insertion
 * must keep it in step while erase rebuilds it from scratch. Growing, erasing and copying move the
 * values by hand, because the const key gives the pair no noexcept move. Lookups only read the
 * table.
 */
#include "model/object.h"

#include <bit>
#include <type_traits>

namespace tressa::model {

// An Object holds Arrays and Dictionaries inside it, so a throwing move would make growing
// containers of Objects copy whole subtrees.
static_assert(std::is_nothrow_move_constructible_v<Object>,
              "arrays of objects must move, not copy, when they grow");

namespace {

// Building the table and looking keys up both hash through this one function, so a key always
// starts probing at the same slot.
size_t hash_key(std::string_view key) { return std::hash<std::string_view>()(key); }

}  // namespace

// The index is copied along with the entries, so the copy answers lookups without a rebuild; a
// small dictionary has no index and copies nullptr.
DictionaryEntries::DictionaryEntries(const DictionaryEntries& other)
    : items_(other.items_),
      index_(other.index_ ? std::make_unique<KeyIndex>(*other.index_) : nullptr) {}

DictionaryEntries& DictionaryEntries::operator=(const DictionaryEntries& other) {
  // The whole copy is built first and then moved in, so if copying throws, this object keeps its
  // old entries and index.
  if (this != &other) *this = DictionaryEntries(other);
  return *this;
}

DictionaryEntries::DictionaryEntries(DictionaryEntries&& other) noexcept = default;
DictionaryEntries& DictionaryEntries::operator=(DictionaryEntries&& other) noexcept = default;
DictionaryEntries::~DictionaryEntries() = default;

// The slot count is a power of two, so masking wraps the probe. The probe stops at the first free
// slot. Single entries are never taken out of the table (erase rebuilds it), so no gap can hide a
// later key. A slot holds a position plus one.
size_t DictionaryEntries::indexed_position_of(std::string_view key) const {
  const std::vector<uint32_t>& slots = index_->slots;
  const size_t mask = slots.size() - 1;
  for (size_t s = hash_key(key) & mask; slots[s] != 0; s = (s + 1) & mask) {
    const size_t position = slots[s] - 1;
    if (items_[position].first == key) return position;
  }
  return kAbsent;
}

DictionaryEntries::iterator DictionaryEntries::append_after_growing(std::string key, Object value) {
  // Doubles the buffer, or gives an empty one room for 4, so appends take amortized constant time.
  // Key and value were already built by the caller, so moving the buffer cannot invalidate them.
  reallocate(items_.empty() ? 4 : 2 * items_.size());
  items_.emplace_back(std::move(key), std::move(value));
  if (items_.size() > kIndexedSize) index_last();
  return items_.end() - 1;
}

void DictionaryEntries::index_last() {
  // Keeps the table at most half full. With 256 slots, entries up to the 128th are placed
  // directly; the 129th triggers a rebuild to bit_ceil(516) = 1024 slots.
  if (index_ && 2 * items_.size() <= index_->slots.size()) {
    index_position(items_.size() - 1);
  } else {
    rebuild_index();
  }
}

// std::vector would copy whole values when it grows, since a pair with a
// const key has no noexcept move; growing by hand moves them instead.
void DictionaryEntries::reallocate(size_t capacity) {
  // Keys are copied out of the const member and values are moved; the old buffer is freed when
  // `moved` goes out of scope after the swap.
  std::vector<value_type> moved;
  moved.reserve(capacity);
  for (value_type& item : items_) moved.emplace_back(item.first, std::move(item.second));
  items_.swap(moved);
}

void DictionaryEntries::rebuild_index() {
  // Once erase brings the size back to kIndexedSize or fewer, the table is dropped and position_of
  // falls back to the linear scan.
  if (items_.size() <= kIndexedSize) {
    index_.reset();
    return;
  }
  if (!index_) index_ = std::make_unique<KeyIndex>();
  // Room for four times the entries: the next rebuild comes after the size
  // has doubled.
  index_->slots.assign(std::bit_ceil(4 * items_.size()), 0);
  // Keys are unique, so each position is entered without a duplicate check.
  for (size_t i = 0; i < items_.size(); ++i) index_position(i);
}

void DictionaryEntries::index_position(size_t position) {
  std::vector<uint32_t>& slots = index_->slots;
  const size_t mask = slots.size() - 1;
  // The table is at most half full, so the probe always reaches a free slot.
  size_t s = hash_key(items_[position].first) & mask;
  while (slots[s] != 0) s = (s + 1) & mask;
  // Stores the position plus one, because zero marks a free slot.
  slots[s] = static_cast<uint32_t>(position + 1);
}

size_t DictionaryEntries::erase(std::string_view key) {
  const size_t position = position_of(key);
  if (position == kAbsent) return 0;
  // The other entries go into a fresh buffer of the same capacity and keep their order. Entries
  // after the erased one move down a place, so the index is rebuilt from scratch.
  std::vector<value_type> kept;
  kept.reserve(items_.capacity());
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i != position) kept.emplace_back(items_[i].first, std::move(items_[i].second));
  }
  items_.swap(kept);
  rebuild_index();
  return 1;
}

void DictionaryEntries::clear() {
  // The buffer keeps its capacity. The index is dropped, since an empty dictionary is under the
  // threshold.
  items_.clear();
  index_.reset();
}

void DictionaryEntries::reserve(size_t capacity) {
  // Never shrinks: a smaller request is ignored.
  if (capacity > items_.capacity()) reallocate(capacity);
}

bool operator==(const DictionaryEntries& a, const DictionaryEntries& b) {
  if (a.size() != b.size()) return false;
  // Keys are unique on both sides, so equal sizes and every entry of `a`
  // found in `b` make the two equal, whatever their order. Copies keep the
  // order, so the entry at the same position is tried first.
  for (size_t i = 0; i < a.items_.size(); ++i) {
    const auto& [key, value] = a.items_[i];
    // Both sides have the same size, so position i exists in `b`.
    auto it = b.items_[i].first == key ? b.begin() + i : b.find(key);
    if (it == b.end() || !(it->second == value)) return false;
  }
  return true;
}

// The pointer is into the entries' buffer and stays valid only until the next insertion or erase.
const Object* Dictionary::find(std::string_view key) const {
  auto it = entries.find(key);
  return it == entries.end() ? nullptr : &it->second;
}

Object* Dictionary::find(std::string_view key) {
  auto it = entries.find(key);
  return it == entries.end() ? nullptr : &it->second;
}

std::optional<bool> Object::as_bool() const {
  if (auto* b = get_if<bool>()) return *b;
  return std::nullopt;
}

std::optional<int64_t> Object::as_integer() const {
  if (auto* i = get_if<int64_t>()) return *i;
  return std::nullopt;
}

std::optional<double> Object::as_number() const {
  // The integer is widened to double, so magnitudes beyond 2^53 may round.
  if (auto* i = get_if<int64_t>()) return static_cast<double>(*i);
  if (auto* d = get_if<double>()) return *d;
  return std::nullopt;
}

const std::string* Object::as_string() const {
  auto* s = get_if<String>();
  return s ? &s->bytes : nullptr;
}

const std::string* Object::as_name() const {
  auto* n = get_if<Name>();
  return n ? &n->text : nullptr;
}

const Dictionary* Object::as_dict_or_stream_dict() const {
  if (auto* d = get_if<Dictionary>()) return d;
  if (auto* s = get_if<Stream>()) return &s->dict;
  return nullptr;
}

// False for anything that is not a Name, including a String with the same bytes.
bool Object::is_name(std::string_view name) const {
  auto* n = get_if<Name>();
  return n && n->text == name;
}

}  // namespace tressa::model
