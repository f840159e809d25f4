// Small worlds for physics scenarios: ground boxes, a terrain, and the four-wheel test rig (a
// 1200 kg box body with four WheelColliders on child objects), shared by the tests and bench/.
#pragma once

#include <array>
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/terrain_data.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine::testing {

// A static box whose top face is the plane y = top (before rotation about its top centre).
inline GameObject* makeGroundBox(Vector3 topCenter, Vector3 size, Quaternion rotation = {}) {
  GameObject* g = GameObject::create("Ground");
  g->transform()->setPositionAndRotation(topCenter, rotation);
  g->addComponent<BoxCollider>(size, Vector3(0, -size.y / 2, 0));
  return g;
}

// A flat static floor through `position`: two triangles (exact for ray probes at any size).
inline GameObject* makeFloor(Vector3 position = {}, float halfSize = 2000, Quaternion rotation = {}) {
  GameObject* g = GameObject::create("Floor");
  g->transform()->setPositionAndRotation(position, rotation);
  const float h = halfSize;
  g->addComponent<MeshCollider>(std::vector<Vector3>{{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
                                std::vector<int>{0, 2, 1, 0, 3, 2});
  return g;
}

// Gentle rolling hills of `resolution`^2 heights with two ground textures.
inline std::shared_ptr<TerrainData> makeHills(int resolution, Vector3 size, float bumpiness = 0.3f) {
  auto data = std::make_shared<TerrainData>();
  data->heightmapResolution = resolution;
  data->size = size;
  data->heights.resize(std::size_t(resolution) * std::size_t(resolution));
  for (int z = 0; z < resolution; ++z)
    for (int x = 0; x < resolution; ++x)
      data->heights[std::size_t(z) * std::size_t(resolution) + std::size_t(x)] =
          0.5f + bumpiness * (Mathf::perlinNoise(float(x) * 0.02f, float(z) * 0.02f) - 0.5f);
  data->alphamapResolution = 64;
  data->alphamapLayers = 2;
  data->alphamaps.resize(64 * 64 * 2);
  for (int z = 0; z < 64; ++z)
    for (int x = 0; x < 64; ++x) {
      const float grass = float(x) / 63.0f;
      data->alphamaps[std::size_t((z * 64 + x) * 2)] = grass;
      data->alphamaps[std::size_t((z * 64 + x) * 2 + 1)] = 1 - grass;
    }
  return data;
}

struct Rig {
  GameObject* root = nullptr;
  Rigidbody* body = nullptr;
  BoxCollider* shell = nullptr;
  std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right

  WheelCollider& frontLeft() const { return *wheels[0]; }
  WheelCollider& rearRight() const { return *wheels[3]; }
  float forwardSpeed() const { return Vector3::dot(body->velocity(), root->transform()->forward()); }
  void drive(float torquePerWheel) const {
    for (WheelCollider* w : wheels) w->setMotorTorque(torquePerWheel);
  }
  void brake(float torquePerWheel) const {
    for (WheelCollider* w : wheels) w->setBrakeTorque(torquePerWheel);
  }
  void steer(float degrees) const {
    wheels[0]->setSteerAngle(degrees);
    wheels[1]->setSteerAngle(degrees);
  }
};

// The rig stands with its wheels' lowest points about 0.51 m below `position` (the body's centre).
inline Rig makeRig(Vector3 position, Quaternion rotation = {}, const char* name = "Rig") {
  Rig rig;
  rig.root = GameObject::create(name);
  rig.root->transform()->setPositionAndRotation(position, rotation);
  rig.shell = rig.root->addComponent<BoxCollider>(Vector3(1.8f, 0.6f, 4.2f));
  rig.body = rig.root->addComponent<Rigidbody>();
  rig.body->setMass(1200);
  rig.body->setDrag(0.05f);
  rig.body->setAngularDrag(0.5f);
  rig.body->setMaxAngularVelocity(6);
  rig.body->setCenterOfMass({0, -0.15f, 0});
  const Vector3 corners[4] = {{-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
  const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = GameObject::create(names[i], rig.root->transform());
    w->transform()->setLocalPosition(corners[i]);
    WheelCollider* wc = w->addComponent<WheelCollider>();
    wc->setRadius(0.34f);
    wc->setMass(60);
    wc->setSuspensionDistance(0.3f);
    wc->setSuspensionSpring({35000, 4500, 0.5f});
    wc->setForceAppPointDistance(0.1f);
    wc->setForwardFriction({0.2f, 1.0f, 0.8f, 0.75f, 1.0f});
    wc->setSidewaysFriction({0.25f, 1.0f, 0.5f, 0.75f, 1.0f});
    rig.wheels[std::size_t(i)] = wc;
  }
  return rig;
}

}  // namespace engine::testing
