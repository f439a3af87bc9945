/*
 * Wraps an unordered_map and keeps reference counts in step with its contents: copying retains,
 * moving hands references over, removing releases. Changes must go through insert, erase or clear,
 * because a value overwritten through an iterator would bypass the counting.
 */
#pragma once

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

// Engine map from keys to Ref pointers: holds one reference to each value while it is inside.
template <typename K, typename V>
class Map {
    static_assert(std::is_pointer_v<V>, "engine::Map holds Ref pointers");

public:
    using iterator = typename std::unordered_map<K, V>::iterator;
    using const_iterator = typename std::unordered_map<K, V>::const_iterator;

    Map() = default;
    Map(const Map& other) : _data(other._data) {
        for (auto& entry : _data) entry.second->retain();
    }
    // The references travel with the pointers, so no count changes. A moved-from map has
    // unspecified contents; clearing it keeps its destructor from releasing values it no longer
    // owns.
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Map() { clear(); }
    Map& operator=(const Map& other) {
        if (this != &other) {
            // The copy takes its references first; after the swap it holds the old values and
            // releases them as it goes out of scope.
            Map copy(other);
            _data.swap(copy._data);
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    bool contains(const K& key) const { return _data.count(key) != 0; }
    // The value under the key, or null when there is none.
    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(_data.size());
        for (auto& entry : _data) result.push_back(entry.first);
        return result;
    }

    // Stores the value, releasing whatever the key held before.
    void insert(const K& key, V value) {
        // Null is never stored, so a null from at() can only mean a missing key.
        if (!value) return;
        // Retained before the old value is released: storing the same object again takes its count
        // from 1 to 2 and back, not through zero.
        value->retain();
        auto [it, inserted] = _data.emplace(key, value);
        if (!inserted) {
            V old = it->second;
            it->second = value;
            old->release();
        }
    }
    void erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) return;
        V old = it->second;
        // The entry goes before the release, so a destructor that looks at the map no longer finds
        // the dying object.
        _data.erase(it);
        old->release();
    }
    void clear() {
        std::unordered_map<K, V> old;
        old.swap(_data);
        for (auto& entry : old) entry.second->release();
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

private:
    std::unordered_map<K, V> _data;
};

}  // namespace engine
