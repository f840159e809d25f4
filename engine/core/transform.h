// Transform: position, rotation and scale of a game object, local to its parent, with the ordered
// list of its children. World values are cached and recomputed after a change up the chain.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

enum class Space { Self, World };

class Transform final : public Component {
  VELKARO_COMPONENT(Transform)
public:
  Transform() = default;
  Transform(const Transform& other);
  ~Transform() override;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void setLocalPosition(Vector3 p);
  void setLocalRotation(Quaternion q);
  void setLocalScale(Vector3 s);
  void setLocalPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void setPosition(Vector3 p);
  void setRotation(Quaternion q);
  void setPositionAndRotation(Vector3 p, Quaternion q);

  // Degrees, each in [0, 360).
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
  void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::euler(degrees)); }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void setForward(Vector3 f) { setRotation(Quaternion::lookRotation(f)); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  // Points move with position, rotation and scale; directions only rotate; vectors also scale.
  Vector3 transformPoint(Vector3 p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
  Vector3 inverseTransformPoint(Vector3 p) const;
  Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 inverseTransformDirection(Vector3 d) const { return Quaternion::inverse(rotation()) * d; }
  Vector3 transformVector(Vector3 v) const { return localToWorldMatrix().multiplyVector(v); }
  Vector3 inverseTransformVector(Vector3 v) const;

  void translate(Vector3 delta, Space relativeTo = Space::Self);
  void rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  void rotateAround(Vector3 point, Vector3 axis, float degrees);
  void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());
  void lookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { lookAt(target.position(), worldUp); }

  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world pose (the local values change); false keeps the local values.
  void setParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return int(children_.size()); }
  Transform* getChild(int index) const;
  // A direct child by name, or a path of names below this one ("Body/Wheel FL").
  Transform* find(std::string_view nameOrPath) const;
  // Every child goes to the scene root, keeping its world pose.
  void detachChildren();
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  bool isChildOf(const Transform& other) const;

  // Bumped by every change of this transform's world pose; lets others cache derived values.
  unsigned version() const { return version_; }

private:
  friend class GameObject;
  friend class Scene;
  void markWorldDirty();
  void unlinkFromParent();
  void updateWorld() const;

  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  mutable Matrix4x4 localToWorld_ = Matrix4x4::identity();
  mutable Quaternion worldRotation_{};
  mutable bool worldDirty_ = true;
  unsigned version_ = 0;
};

}  // namespace engine
