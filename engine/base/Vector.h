/*
 * Wraps a std::vector of Ref pointers so that each slot accounts for one reference; an object
 * stored twice is retained twice. Adding retains before storing, and removing takes the pointer
 * out before releasing, since a release may delete the object and run its destructor. Elements are
 * non-null because the adding methods drop null, which lets the loops call retain and release
 * without a check.
 */
#pragma once

#include <algorithm>
#include <initializer_list>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace engine {

// Engine container of Ref pointers: holds one reference to each element while it is inside.
template <typename T>
class Vector {
    static_assert(std::is_pointer_v<T>, "engine::Vector holds Ref pointers");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    // Only reserves room; the size stays 0, unlike std::vector's constructor that takes a count.
    explicit Vector(size_t capacity) { _data.reserve(capacity); }
    Vector(std::initializer_list<T> list) {
        for (T object : list) pushBack(object);
    }
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    // The references move with the pointers, so nothing is retained or released.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // The copy retains the new elements before the swap; the old ones are released when it
            // leaves scope, even if both vectors share objects.
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    void swap(Vector& other) noexcept { _data.swap(other._data); }
    void reserve(size_t n) { _data.reserve(n); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    // An index past the end gives null instead of undefined behaviour, so a null result means
    // there is no such element.
    T at(size_t index) const { return index < _data.size() ? _data[index] : nullptr; }
    T front() const { return _data.empty() ? nullptr : _data.front(); }
    T back() const { return _data.empty() ? nullptr : _data.back(); }
    bool contains(T object) const { return std::find(_data.begin(), _data.end(), object) != _data.end(); }
    // Position of the first occurrence, or -1.
    long getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }

    void pushBack(T object) {
        // Null is ignored silently, so the size does not grow after such a call.
        if (!object) return;
        object->retain();
        _data.push_back(object);
    }
    void pushBack(const Vector& other) {
        for (T object : other) pushBack(object);
    }
    void insert(size_t index, T object) {
        if (!object) return;
        object->retain();
        // A position past the end is clamped to it: index 9 in a vector of 3 appends at 3.
        _data.insert(_data.begin() + std::min(index, _data.size()), object);
    }
    void replace(size_t index, T object) {
        if (!object || index >= _data.size()) return;
        // Retained before the old element is released, so replacing an object with itself cannot
        // delete it.
        object->retain();
        T old = _data[index];
        _data[index] = object;
        old->release();
    }
    void popBack() {
        if (_data.empty()) return;
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    void erase(size_t index) {
        if (index >= _data.size()) return;
        // Kept in a local because the slot is gone by the time the reference is given back.
        T object = _data[index];
        _data.erase(_data.begin() + index);
        object->release();
    }
    // The position must refer to an element, not end(). The iterator returned points at the one
    // that followed it.
    iterator erase(iterator position) {
        T object = *position;
        auto next = _data.erase(position);
        object->release();
        return next;
    }
    // Removes the first occurrence (or every one) of the object.
    void eraseObject(T object, bool removeAll = false) {
        for (auto it = _data.begin(); it != _data.end();) {
            if (*it == object) {
                // erase() already returns the following position, so the loop steps on only when
                // nothing matched: taking A out of A, A, B checks all three.
                it = erase(it);
                if (!removeAll) return;
            } else {
                ++it;
            }
        }
    }
    void clear() {
        // The elements move to a local first, so destructors that come back to this vector find it
        // empty and cannot disturb the loop.
        std::vector<T> old;
        old.swap(_data);
        for (T object : old) object->release();
    }
    void reverse() { std::reverse(_data.begin(), _data.end()); }

    // Assigning through a mutable iterator skips the counting; use replace() to change an element.
    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    // A view without references of its own: a copy of this std::vector does not keep the objects
    // alive.
    const std::vector<T>& data() const { return _data; }

private:
    void retainAll() {
        for (T object : _data) object->retain();
    }

    std::vector<T> _data;
};

}  // namespace engine
