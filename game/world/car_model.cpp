/*
 * Builds a complete driveable car out of boxes, cylinders and one shaped grid mesh. buildCar
 * creates an inactive root, hangs the visible parts and the wheel colliders under it through small
 * helpers that put each child on the vehicle layer, then hands the wheels, steering wheel, centre
 * of mass and body mesh to a CarController, and activates the root last. A physics wheel and a
 * visible wheel are separate objects, paired through that controller. The body starts as a
 * subdivided box because its many vertices let it be bent into a car outline here and dented
 * later.
 */
#include "game/world/car_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/race/camera_anchors.h"
#include "game/race/vehicle/car_controller.h"
#include "game/race/vehicle/car_wheel.h"

namespace game {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Each of the six faces is a grid of its own, so no vertex is shared across an edge and
// recalculateNormals has nothing to smooth there. Cell counts are rounded up: 0.7 m at a cell of
// 0.09 gives 7.8, so 8 cells and 9 rows of vertices. `cell` must be above zero.
std::shared_ptr<engine::Mesh> subdividedBox(Vector3 size, float cell) {
  std::vector<Vector3> vertices;
  std::vector<engine::Vector2> uvs;
  std::vector<std::uint32_t> triangles;
  const Vector3 h = size * 0.5f;
  // Each face: a normal axis, two in-plane axes and the sign of the normal.
  struct Face {
    int n, u, v;
    float sign;
  };
  // The sign and axis order only place vertices; winding is settled by the pass after the loop, so
  // a row need not get it right.
  const Face faces[] = {{0, 2, 1, 1}, {0, 1, 2, -1}, {1, 0, 2, 1}, {1, 2, 0, -1}, {2, 1, 0, 1}, {2, 0, 1, -1}};
  for (const Face& f : faces) {
    const int nu = std::max(1, int(std::ceil(size[f.u] / cell)));
    const int nv = std::max(1, int(std::ceil(size[f.v] / cell)));
    // Indices count from this face's first vertex, since all six faces append to the same arrays.
    const auto base = std::uint32_t(vertices.size());
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        Vector3 p;
        p[f.n] = f.sign * h[f.n];
        p[f.u] = -h[f.u] + size[f.u] * float(i) / float(nu);
        p[f.v] = -h[f.v] + size[f.v] * float(j) / float(nv);
        vertices.push_back(p);
        uvs.push_back({float(i) / float(nu), float(j) / float(nv)});
      }
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        // A row holds nu + 1 vertices, one more than its cells, so c is a's neighbour on the next
        // row.
        const std::uint32_t a = base + std::uint32_t(j * (nu + 1) + i), b = a + 1, c = a + std::uint32_t(nu + 1),
                            d = c + 1;
        triangles.insert(triangles.end(), {a, c, b, b, c, d});
      }
  }
  // Wind each triangle so that its face points away from the centre.
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    // The box is convex and centred on the origin, so a triangle's centroid is itself an outward
    // direction. A negative dot product means the face looks inwards, and swapping two corners
    // turns it round. Vertices placed off centre would break this test.
    const Vector3 a = vertices[triangles[t]], b = vertices[triangles[t + 1]], c = vertices[triangles[t + 2]];
    // Left-handed, clockwise when seen from outside.
    if (Vector3::dot(Vector3::cross(b - a, c - a), (a + b + c) / 3) < 0) std::swap(triangles[t + 1], triangles[t + 2]);
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->setVertices(std::move(vertices));
  mesh->setUv(std::move(uvs));
  mesh->setTriangles(std::move(triangles));
  mesh->recalculateNormals();
  return mesh;
}

namespace {

GameObject* part(const char* name, engine::Transform* parent, Vector3 localPosition,
                 Quaternion localRotation = Quaternion::identity()) {
  GameObject* go = GameObject::create(name, parent);
  go->setLayer(kVehicleLayer);
  go->transform()->setLocalPositionAndRotation(localPosition, localRotation);
  return go;
}

void draw(GameObject* go, std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material) {
  go->addComponent<engine::MeshFilter>(std::move(mesh));
  go->addComponent<engine::MeshRenderer>(std::move(material));
}

// The body: the box shaped into a car, with a lower, shorter hood and boot and a narrower top.
std::shared_ptr<engine::Mesh> bodyMesh() {
  auto mesh = subdividedBox({1.8f, 0.7f, 4.2f}, 0.09f);
  // Each move depends only on a vertex's own position, so the duplicates that neighbouring faces
  // hold along an edge land in the same place and no seam opens.
  std::vector<Vector3> v = mesh->vertices();
  for (Vector3& p : v) {
    const float top = std::clamp((p.y + 0.35f) / 0.7f, 0.0f, 1.0f);  // 0 at the sill, 1 at the top
    // Zero up to 1.3 m from the middle, one from 2.1 m, the box's end. At the top edge the nose
    // therefore drops 0.18 m and the tail 0.6 of that, 0.108 m, while the sill, where `top` is 0,
    // stays put.
    const float ends = std::clamp((std::fabs(p.z) - 1.3f) / 0.8f, 0.0f, 1.0f);
    p.x *= 1 - 0.08f * top;
    p.y -= 0.18f * top * ends * (p.z > 0 ? 1.0f : 0.6f);
    p.z *= 1 - 0.05f * top;
  }
  mesh->setVertices(std::move(v));
  mesh->recalculateNormals();
  mesh->setName("Car Body");
  return mesh;
}

// The returned pivot starts unrotated for the controller to turn; the quarter turn that lays the
// cylinders along the axle sits on the children. Widths step from 0.24 (tyre) to 0.25 (rim) to
// 0.26 (spokes), so each stands 5 mm proud of the last instead of sharing a plane with it.
GameObject* wheelModel(const char* name, engine::Transform* car, Vector3 at,
                       const std::shared_ptr<engine::Material>& tyre, const std::shared_ptr<engine::Material>& rim) {
  GameObject* pivot = part(name, car, at);
  const Quaternion sideways = Quaternion::euler(0, 0, 90);
  draw(part("Tyre", pivot->transform(), {}, sideways), engine::Primitives::cylinder(0.34f, 0.24f, 28), tyre);
  draw(part("Rim", pivot->transform(), {}, sideways), engine::Primitives::cylinder(0.22f, 0.25f, 20), rim);
  draw(part("Spoke A", pivot->transform(), {}), engine::Primitives::cube({0.26f, 0.06f, 0.6f}), rim);
  draw(part("Spoke B", pivot->transform(), {}), engine::Primitives::cube({0.26f, 0.6f, 0.06f}), rim);
  return pivot;
}

// The physics half of a wheel, with nothing drawn. Its radius has to match the tyre cylinder in
// wheelModel, or the tyre would seem to float or sink.
CarWheel* wheel(const char* name, engine::Transform* car, Vector3 at) {
  GameObject* go = part(name, car, at);
  auto* collider = go->addComponent<engine::WheelCollider>();
  collider->setRadius(0.34f);
  collider->setSuspensionDistance(0.25f);
  collider->setSuspensionSpring({38000, 4200, 0.5f});
  collider->setForceAppPointDistance(0.2f);
  return go->addComponent<CarWheel>();
}

}  // namespace

GameObject* buildCar(const CarModelOptions& o) {
  GameObject* car = GameObject::create(o.name);
  car->setActive(false);  // everything is wired before the car wakes
  car->setLayer(kVehicleLayer);
  if (o.player) car->setTag("Player");
  car->transform()->setPositionAndRotation(o.position, o.rotation);
  engine::Transform* t = car->transform();

  auto* body = car->addComponent<engine::Rigidbody>();
  body->setMass(o.mass);
  // This box spans y 0.25 to 0.95 and the cabin's starts at 0.925, so the two overlap and leave no
  // gap.
  car->addComponent<engine::BoxCollider>(Vector3{1.8f, 0.7f, 4.2f}, Vector3{0, 0.6f, 0});
  car->addComponent<engine::BoxCollider>(Vector3{1.5f, 0.45f, 2.0f}, Vector3{0, 1.15f, -0.25f});

  const auto paint = engine::Material::paint(o.paint);
  const auto dark = engine::Material::lit({0.05f, 0.05f, 0.05f, 1});
  const auto rim = engine::Material::lit({0.7f, 0.7f, 0.72f, 1});
  draw(part("Body", t, {0, 0.6f, 0}), bodyMesh(), paint);
  draw(part("Cabin", t, {0, 1.15f, -0.25f}), engine::Primitives::cube({1.45f, 0.45f, 2.0f}), engine::Material::glass());
  draw(part("Roof", t, {0, 1.39f, -0.3f}), engine::Primitives::cube({1.4f, 0.04f, 1.6f}), paint);
  draw(part("Bumper Front", t, {0, 0.38f, 2.12f}), engine::Primitives::cube({1.7f, 0.2f, 0.1f}), dark);
  draw(part("Bumper Rear", t, {0, 0.38f, -2.12f}), engine::Primitives::cube({1.7f, 0.2f, 0.1f}), dark);
  GameObject* steering = part("Steering Wheel", t, {-0.38f, 1.05f, 0.45f});
  // The tilt is on this child, which leaves the parent's own rotation free for the controller to
  // steer with.
  draw(part("Rim", steering->transform(), {}, Quaternion::euler(90, 0, 0)),
       engine::Primitives::cylinder(0.18f, 0.03f, 16), dark);
  part("Hood Camera", t, {0, 1.2f, 1.1f})->addComponent<HoodCamera>();
  part("Wheel Camera", t, {1.15f, 0.45f, 0.6f})->addComponent<WheelCamera>();
  GameObject* com = part("COM", t, {0, 0.3f, 0.1f});

  const float x = 0.9f, front = 1.3f, rear = -1.3f, y = 0.45f;  // the tyres stand out of the body
  CarWheel* fl = wheel("Wheel FL", t, {-x, y, front});
  CarWheel* fr = wheel("Wheel FR", t, {x, y, front});
  CarWheel* rl = wheel("Wheel RL", t, {-x, y, rear});
  CarWheel* rr = wheel("Wheel RR", t, {x, y, rear});
  // The models hang 0.12 m below the collider anchors, about half of the 0.25 m suspension travel.
  GameObject* mfl = wheelModel("Wheel FL Model", t, {-x, y - 0.12f, front}, dark, rim);
  GameObject* mfr = wheelModel("Wheel FR Model", t, {x, y - 0.12f, front}, dark, rim);
  GameObject* mrl = wheelModel("Wheel RL Model", t, {-x, y - 0.12f, rear}, dark, rim);
  GameObject* mrr = wheelModel("Wheel RR Model", t, {x, y - 0.12f, rear}, dark, rim);

  auto* controller = car->addComponent<CarController>();
  controller->FrontLeftWheelCollider = fl;
  controller->FrontRightWheelCollider = fr;
  controller->RearLeftWheelCollider = rl;
  controller->RearRightWheelCollider = rr;
  controller->FrontLeftWheelTransform = mfl->transform();
  controller->FrontRightWheelTransform = mfr->transform();
  controller->RearLeftWheelTransform = mrl->transform();
  controller->RearRightWheelTransform = mrr->transform();
  controller->SteeringWheel = steering->transform();
  controller->COM = com->transform();
  controller->engineTorque = 3500;
  controller->engineClipOn = engine::builtinClip("engine_on");
  controller->engineClipOff = engine::builtinClip("engine_off");
  controller->engineClipIdle = engine::builtinClip("engine_idle");
  controller->engineStartClip = engine::builtinClip("engine_start");
  // Found by name, so renaming the "Body" part breaks this lookup. The cabin, roof and bumpers are
  // not in the list and keep their shape.
  controller->deformableMeshFilters = {t->find("Body")->gameObject()->getComponent<engine::MeshFilter>()};

  car->setActive(true);
  return car;
}

}  // namespace game
