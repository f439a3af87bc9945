/*
 * Holds a counted object through a plain pointer. Copies add a reference, moves take over the
 * source's and leave it null, and destruction gives it back.
 */
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

// Owner of one reference: retains what it is given, releases it when reset or destroyed.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds a reference of its own: a new object goes from 1 to 2, so its creator still has to give
    // up the first one.
    RefPtr(T* object) : _ptr(object) {
        if (_ptr) _ptr->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other._ptr) {}
    RefPtr(RefPtr&& other) noexcept : _ptr(std::exchange(other._ptr, nullptr)) {}
    template <typename U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            reset();
            _ptr = std::exchange(other._ptr, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        // Retaining first keeps a reset to the same object from dropping it to zero. The new
        // pointer is in place before the release, which may run a destructor.
        if (object) object->retain();
        T* old = std::exchange(_ptr, object);
        if (old) old->release();
    }

    T* get() const { return _ptr; }
    T* operator->() const { return _ptr; }
    T& operator*() const { return *_ptr; }
    operator T*() const { return _ptr; }

private:
    T* _ptr = nullptr;
};

}  // namespace engine
