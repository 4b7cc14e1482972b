// A map whose entries can be stored in scene data as two parallel arrays, enumerated in stored
// order. Tables built on it (sounds per type, tile templates per kind, shop models per key)
// rely on that order.
//
// Scene data fills `keys` and `values`, then calls OnAfterDeserialize(), which rebuilds the map
// when both arrays have the same length: cleared first, entries added in array order, a later
// equal key overwriting the value of the earlier one while keeping the earlier one's position.
// Arrays of different lengths are an authoring error: nothing is rebuilt (the map keeps what it
// had) and the error is logged.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace ws {

template <typename K, typename V>
class SerializableMap {
 public:
  using Entry = std::pair<K, V>;

  std::vector<K> keys;
  std::vector<V> values;

  void OnAfterDeserialize() {
    if (keys.size() != values.size()) {
      Log::Error("serializable map: " + std::to_string(keys.size()) + " keys but " + std::to_string(values.size()) +
                 " values; keeping the previous entries");
      return;
    }
    Clear();
    for (size_t i = 0; i < keys.size(); ++i) Set(keys[i], values[i]);
  }

  // Writes the arrays from the entries, in order.
  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    for (const auto& [k, v] : entries_) {
      keys.push_back(k);
      values.push_back(v);
    }
  }

  // Adds at the end, or overwrites the value of an existing key in place.
  void Set(const K& key, V value) {
    if (auto it = index_.find(key); it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }
  bool Remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [k, i] : index_)
      if (i > at) --i;
    return true;
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }

  bool ContainsKey(const K& key) const { return index_.count(key) > 0; }
  const V* Find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  V* Find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool TryGetValue(const K& key, V& out) const {
    const V* found = Find(key);
    if (found) out = *found;
    return found != nullptr;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::map<K, size_t> index_;
};

}  // namespace ws
