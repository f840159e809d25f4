// Ref<T>: how game code holds another object. A slot index plus a generation; once the object is
// destroyed the slot's generation moves on and every Ref to it reads null. Cheap to copy and compare.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/core/assert.h"
#include "engine/core/object.h"

namespace engine {

namespace detail {
// While an object tree is being copied, every Ref made by copying registers itself here so the
// copier can point it at the copy of its target (a car's reference to its own wheel follows the copy).
void noteCopiedRef(Handle* handle);
bool refCopyRecording();
}  // namespace detail

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : handle_(object ? object->handle() : Handle{}) {}
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : handle_(other.handle()) {
    if (detail::refCopyRecording()) detail::noteCopiedRef(&handle_);
  }
  Ref(const Ref& other) : handle_(other.handle_) {
    if (detail::refCopyRecording()) detail::noteCopiedRef(&handle_);
  }
  Ref& operator=(const Ref& other) = default;

  T* get() const { return static_cast<T*>(resolveHandle(handle_)); }
  T* operator->() const {
    T* object = get();
    VELKARO_ASSERT(object, "dereferenced a null Ref: test it (if (ref)) before use");
    return object;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }

  // Another view of the same object when it is a U, else null.
  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  Handle handle() const { return handle_; }
  void reset() { handle_ = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
  Handle handle_;
};

}  // namespace engine
