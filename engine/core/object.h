// Object: the base of everything that lives in a scene (game objects and their components).
// Each object has a name, an instance id unique for the process and never reused, hide/don't-save
// flags, and a slot in the handle table, so that a Ref<T> reads null once the object is gone.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class HideFlags : std::uint8_t {
  None = 0,
  HideInHierarchy = 1 << 0,
  DontSave = 1 << 1,
  NotEditable = 1 << 2,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return HideFlags(std::uint8_t(a) | std::uint8_t(b));
}
constexpr bool hasFlag(HideFlags set, HideFlags flag) { return (std::uint8_t(set) & std::uint8_t(flag)) != 0; }

// A slot index and the generation it had when the handle was made; index 0 is the null handle.
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  friend bool operator==(Handle, Handle) = default;
};

class Object {
public:
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  std::int64_t instanceId() const { return instanceId_; }
  HideFlags hideFlags() const { return hideFlags_; }
  void setHideFlags(HideFlags flags) { hideFlags_ = flags; }
  Handle handle() const { return handle_; }

  // True from destroy() until the end-of-frame sweep removes the object.
  bool destroyPending() const { return destroyPending_; }

protected:
  explicit Object(std::string name);
  // A copy is a new object: same name and flags, a fresh id and handle.
  Object(const Object& other);

private:
  friend class ObjectAccess;
  std::string name_;
  std::int64_t instanceId_ = 0;
  Handle handle_;
  HideFlags hideFlags_ = HideFlags::None;
  bool destroyPending_ = false;
};

// The live object behind a handle, or null when it has been destroyed.
Object* resolveHandle(Handle handle);

}  // namespace engine
