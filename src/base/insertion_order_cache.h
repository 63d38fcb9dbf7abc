// InsertionOrderCache: a bounded result cache (the index's search and regex
// results) that evicts in insertion order: a lookup hit does not refresh an
// entry, and re-inserting a key replaces its value without moving it in the
// queue.
#ifndef TRESSA_BASE_INSERTION_ORDER_CACHE_H_
#define TRESSA_BASE_INSERTION_ORDER_CACHE_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>

namespace tressa::base {

template <class Key, class Value, class Hash = std::hash<Key>, class Eq = std::equal_to<Key>>
class InsertionOrderCache {
 public:
  explicit InsertionOrderCache(size_t capacity) : capacity_(capacity) {}

  // The stored value, or nullptr. Does not change the eviction order.
  const Value* find(const Key& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }

  // Stores `value` under `key`. A new key goes to the back of the queue and
  // evicts the oldest insertion when the cache would exceed its capacity.
  void insert(const Key& key, Value value) {
    auto [it, inserted] = map_.try_emplace(key, std::move(value));
    if (!inserted) {
      it->second = std::move(value);
      return;
    }
    order_.push_back(key);
    if (map_.size() > capacity_) {
      map_.erase(order_.front());
      order_.pop_front();
    }
  }

  size_t size() const { return map_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  size_t capacity_;
  std::unordered_map<Key, Value, Hash, Eq> map_;
  std::deque<Key> order_;
};

}  // namespace tressa::base

#endif  // TRESSA_BASE_INSERTION_ORDER_CACHE_H_
