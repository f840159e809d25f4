// SkidmarksManager: the one mark mesh of a scene, into which every wheel of every car lays its
// skid marks. Marks are sections in a ring of maxMarks (1024) shared by all wheels; each section
// names the previous one of its strip, and each section with a live predecessor draws one quad
// (4 vertices, 6 indices) between the two. Width 0.275, raised 0.02 off the ground. The mesh is
// rebuilt late in a frame, at most once, and only after a mark was added; the rebuild itself
// waits for the mesh's next read, so a headless run never builds it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/value.h"
#include "engine/math/vector.h"

namespace engine {
class Mesh;
}

namespace game {

struct markSection {
  engine::Vector3 pos, normal;
  engine::Vector4 tangent;
  engine::Vector3 posl, posr;
  float intensity = 0;
  int lastIndex = -1;
};

class SkidmarksManager : public engine::Behaviour {
  VELKARO_COMPONENT(SkidmarksManager)
public:
  SkidmarksManager() : SkidmarksManager(1024) {}
  explicit SkidmarksManager(int maxMarks_);
  SkidmarksManager(const SkidmarksManager&) = default;

  int maxMarks = 1024;
  float markWidth = 0.275f;
  float groundOffset = 0.02f;
  int numMarks = 0;
  std::vector<markSection> skidmarks;
  bool updated = false;

  // The number of the new section, or -1 (nothing added) for a negative intensity.
  int AddSkidMark(engine::Vector3 pos, engine::Vector3 normal, float intensity, int lastIndex);
  // Every drawable quad into `mesh` (its arrays replaced).
  void buildMesh(engine::Mesh& mesh) const;

protected:
  void awake() override;
  void start() override;
  void lateUpdate() override;
};

}  // namespace game

// Scripts read it as a record of its members.
namespace engine {
template <> struct ValueTraits<game::markSection> : RecordTraits<game::markSection> {
  using S = game::markSection;
  static constexpr auto members = std::tuple{
      recordMember("pos", &S::pos),   recordMember("normal", &S::normal), recordMember("tangent", &S::tangent),
      recordMember("posl", &S::posl), recordMember("posr", &S::posr),     recordMember("intensity", &S::intensity),
      recordMember("lastIndex", &S::lastIndex)};
};
}  // namespace engine
