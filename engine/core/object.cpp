/*
 * Keeps a table of slots that turns handles back into object pointers. Construction takes a slot
 * and a new instance id; destruction empties the slot and raises its generation before offering it
 * for reuse, so a handle made earlier no longer matches. A separate sink pointer collects the
 * handles of copied Refs between the begin and end calls.
 */
#include "engine/core/object.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/ref.h"

namespace engine {

namespace {

// The handle table: slot 0 stays empty so that a zeroed handle is null. Process-wide, because a
// Ref may outlive the engine that made its object and must still read null then.
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
std::vector<Slot>& slots() {
  static std::vector<Slot> table(1);
  return table;
}
std::vector<std::uint32_t>& freeSlots() {
  static std::vector<std::uint32_t> list;
  return list;
}
std::int64_t nextInstanceId = 1;

// Takes the most recently freed slot before growing the table, and keeps the generation the
// destructor left there. A first object in slot 3 gets {3, 1}; after its death the next one there
// gets {3, 2}, and {3, 1} resolves to null.
Handle allocate(Object* object) {
  auto& table = slots();
  std::uint32_t index;
  if (!freeSlots().empty()) {
    index = freeSlots().back();
    freeSlots().pop_back();
  } else {
    index = std::uint32_t(table.size());
    table.push_back({});
  }
  table[index].object = object;
  return {index, table[index].generation};
}

std::vector<Handle*>* copiedRefs = nullptr;

}  // namespace

namespace detail {

void assertFailed(const char* condition, std::string_view message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %.*s\n", file, line, condition, int(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

// Writes through the sink unchecked, so it may be called only while refCopyRecording() is true.
// The sink holds addresses, which stay usable only as long as the copied Refs stay in place.
void noteCopiedRef(Handle* handle) { copiedRefs->push_back(handle); }
bool refCopyRecording() { return copiedRefs != nullptr; }
void beginRefCopyRecording(std::vector<Handle*>& sink) { copiedRefs = &sink; }
void endRefCopyRecording() { copiedRefs = nullptr; }

}  // namespace detail

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(nextInstanceId++), handle_(allocate(this)) {}

Object::Object(const Object& other)
    : name_(other.name_), instanceId_(nextInstanceId++), handle_(allocate(this)), hideFlags_(other.hideFlags_) {}

Object::~Object() {
  Slot& slot = slots()[handle_.index];
  slot.object = nullptr;
  ++slot.generation;
  freeSlots().push_back(handle_.index);
}

Object* resolveHandle(Handle handle) {
  if (handle.index == 0) return nullptr;
  const auto& table = slots();
  if (handle.index >= table.size()) return nullptr;
  const Slot& slot = table[handle.index];
  return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace engine
