/*
 * Stores position, rotation and scale relative to the parent and derives the world matrix and
 * rotation from them on demand. Setters write the local values and mark the whole subtree dirty;
 * the next world read recomputes, bringing the parents up to date first. World setters convert
 * into the parent's space and then take the same path. A transform is listed either in its
 * parent's children or, without a parent, in its scene's roots, so every change of parent has to
 * keep these lists in step.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/lifecycle_internal.h"
#include "engine/core/scene.h"

namespace engine {

// Only the local values are taken over. The copy does not inherit the source's parent, children or
// cached world values.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Transform::~Transform() {
  unlinkFromParent();
  for (Transform* child : children_) child->parent_ = nullptr;
}

void Transform::markWorldDirty() {
  // There is no early return for a transform that is already dirty, since version_ has to rise
  // throughout the subtree with each change.
  ++version_;
  worldDirty_ = true;
  for (Transform* c : children_) c->markWorldDirty();
}

void Transform::updateWorld() const {
  if (!worldDirty_) return;
  Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
  if (parent_) {
    localToWorld_ = parent_->localToWorldMatrix() * local;
    // Rotation is multiplied up on its own, because the matrix also contains scale. Normalising
    // keeps rounding errors from growing with depth.
    worldRotation_ = (parent_->rotation() * localRotation_).normalized();
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
  }
  worldDirty_ = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  updateWorld();
  return localToWorld_;
}

void Transform::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  markWorldDirty();
}
void Transform::setLocalRotation(Quaternion q) {
  localRotation_ = q.normalized();
  markWorldDirty();
}
void Transform::setLocalScale(Vector3 s) {
  localScale_ = s;
  markWorldDirty();
}
void Transform::setLocalPositionAndRotation(Vector3 p, Quaternion q) {
  localPosition_ = p;
  localRotation_ = q.normalized();
  markWorldDirty();
}

Vector3 Transform::position() const { return localToWorldMatrix().getPosition(); }

Quaternion Transform::rotation() const {
  updateWorld();
  return worldRotation_;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  // Scales are multiplied axis by axis and rotations are ignored, so the result is approximate
  // when a turned child sits under an uneven scale. A local 2 under parents of 3 and 0.5 gives 3.
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::scale(s, p->localScale_);
  return s;
}

void Transform::setPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  markWorldDirty();
}

void Transform::setRotation(Quaternion q) {
  q = q.normalized();
  // Solves parent * local = q for the local rotation.
  localRotation_ = parent_ ? (Quaternion::inverse(parent_->rotation()) * q).normalized() : q;
  markWorldDirty();
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
  setPosition(p);
  setRotation(q);
}

Vector3 Transform::inverseTransformPoint(Vector3 p) const {
  // The inverse also undoes scale: under a parent-free transform at the origin with scale 2, world
  // x = 4 becomes 2.
  return localToWorldMatrix().inverse().multiplyPoint3x4(p);
}

Vector3 Transform::inverseTransformVector(Vector3 v) const {
  return localToWorldMatrix().inverse().multiplyVector(v);
}

void Transform::translate(Vector3 delta, Space relativeTo) {
  setPosition(position() + (relativeTo == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(Vector3 eulerDegrees, Space relativeTo) {
  Quaternion q = Quaternion::euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (relativeTo == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}

void Transform::rotate(Vector3 axis, float degrees, Space relativeTo) {
  if (relativeTo == Space::Self)
    setLocalRotation(localRotation_ * Quaternion::angleAxis(degrees, axis));
  else
    setRotation(Quaternion::angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::angleAxis(degrees, axis);
  // The offset from the point is turned and added back, then the object turns by the same amount.
  // Half a turn about y around the origin takes (1, 0, 0) to (-1, 0, 0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
  Vector3 forward = target - position();
  // A target closer than about 1e-6 gives no usable direction, so the rotation is kept.
  if (forward.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::lookRotation(forward, worldUp));
}

void Transform::unlinkFromParent() {
  // Afterwards the transform is in neither list; setParent() must enter it in one again.
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
  } else if (GameObject* o = gameObject(); o && o->scene()) {
    o->scene()->removeRoot(this);
  }
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A loop in the hierarchy would keep root() and markWorldDirty() from ever ending.
  VELKARO_ASSERT(!parent || (parent != this && !parent->isChildOf(*this)),
                 "setParent(): an object cannot become a child of itself or of its own subtree");
  // Read before relinking, since all three depend on the old parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  unlinkFromParent();
  // Set before the scene move below, so release() and adopt() see a child and leave both root
  // lists alone.
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    // A child lives in its parent's scene: it goes when that scene goes.
    if (GameObject* o = gameObject(); o && o->scene() && parent->gameObject()->scene() != o->scene())
      Scene::moveSubtree(*o, *parent->gameObject()->scene());
  } else if (GameObject* o = gameObject(); o && o->scene()) {
    o->scene()->addRoot(this);
  }
  if (worldPositionStays) {
    localPosition_ = parent ? parent->inverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent ? (Quaternion::inverse(parent->rotation()) * worldRot).normalized() : worldRot;
    Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
    // A world scale of 6 under a parent scale of 2 becomes 3. Under 0 it stays 6, which avoids a
    // division by zero.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  // Needed in both cases: when the local values are kept, the new parent still changes the world
  // values.
  markWorldDirty();
  if (GameObject* o = gameObject()) {
    // Taken before the refresh, so the lifecycle runs only when the state really changes.
    bool wasActive = o->activeInHierarchy();
    o->refreshActiveInHierarchy();
    // Moving under an inactive parent deactivates the subtree, and back again.
    if (wasActive != o->activeInHierarchy()) {
      if (o->activeInHierarchy())
        Lifecycle::activateSubtree(*o);
      else
        Lifecycle::deactivateSubtree(*o);
    }
  }
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::getChild(int index) const {
  VELKARO_ASSERT(index >= 0 && index < childCount(), "getChild(): index out of range; check childCount()");
  return children_[std::size_t(index)];
}

Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with the name is taken and there is no way back: if it lacks the rest of the
    // path, a later sibling of the same name is not tried. An empty path gives null.
    for (Transform* c : t->children_)
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    t = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

// Each setParent() removes the child from children_, which ends the loop. Taken from the back,
// children 1, 2, 3 join the scene's roots as 3, 2, 1 and keep their world placement.
void Transform::detachChildren() {
  while (!children_.empty()) children_.back()->setParent(nullptr, true);
}

int Transform::siblingIndex() const {
  if (parent_) {
    auto& s = parent_->children_;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
  }
  // Roots report 0 whatever their place in the scene's root list.
  return 0;
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so the index counts the other siblings: among four children the
  // last place is 3, and a huge index means the end.
  index = std::clamp(index, 0, int(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

}  // namespace engine
