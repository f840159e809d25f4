// Car models with only the structure the appearance appliers rely on: the garage entry (wheel
// holder, body model with its body and decal meshes, tagged glass and spoilers) and the race entry
// (body, decal mesh, "Chassis", "Spoilers", its own glass), renderers without meshes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"

namespace game::testing {

using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

// The model's own paint, before anything is applied.
inline const engine::Color kOwnPaint{0.5f, 0.5f, 0.5f, 1};

inline engine::GameObject* node(const std::string& name, engine::GameObject* parent) {
  return engine::GameObject::create(name, parent ? parent->transform() : nullptr);
}
inline engine::GameObject* drawn(const std::string& name, engine::GameObject* parent, engine::Color colour) {
  engine::GameObject* o = node(name, parent);
  auto material = engine::Material::lit(colour);
  material->setName(name);
  o->addComponent<engine::MeshRenderer>(material);
  return o;
}

// Four wheels of ten styles each and five spoilers, all shown, so that what an applier leaves
// alone is seen.
inline engine::GameObject* wheels(const std::string& name, engine::GameObject* parent) {
  engine::GameObject* holder = node(name, parent);
  for (int w = 0; w < 4; ++w) {
    engine::GameObject* wheel = node("Wheel " + std::to_string(w), holder);
    for (int s = 0; s < 10; ++s) node("Style " + std::to_string(s), wheel);
  }
  return holder;
}
inline engine::GameObject* spoilers(const std::string& name, engine::GameObject* parent) {
  engine::GameObject* holder = node(name, parent);
  for (int s = 0; s < 5; ++s) node("Spoiler " + std::to_string(s), holder);
  return holder;
}
// Children 0 (the body), 1, 2 and 3 (decal meshes on 1 and 3, a plain part between).
inline void bodyMeshes(engine::GameObject* model) {
  drawn("Body", model, kOwnPaint);
  drawn("Decal A", model, engine::Color::white());
  node("Trim", model);
  drawn("Decal B", model, engine::Color::white());
}

inline engine::GameObject* garageEntry(const std::string& model, engine::GameObject* parent = nullptr) {
  engine::GameObject* root = node("Garage " + model, parent);
  root->setTag("Player");
  wheels("Wheels", root);
  bodyMeshes(node(model, root));
  drawn("Glass", root, engine::Color::white())->setTag("glass");
  spoilers("Spoilers", root)->setTag("spoiler");
  return root;
}

inline engine::GameObject* raceEntry(const std::string& model) {
  engine::GameObject* root = node(model, nullptr);
  bodyMeshes(root);
  wheels("Chassis", root);
  spoilers("Spoilers", root);
  return root;
}

// Five decals and the plain body, named after the model.
inline MaterialList decalMaterials(const std::string& model) {
  MaterialList list;
  for (int k = 0; k < 6; ++k) {
    auto m = engine::Material::lit(engine::Color::white());
    m->setName(model + (k < 5 ? " decal " + std::to_string(k + 1) : " plain"));
    list.push_back(m);
  }
  return list;
}

inline engine::GameObject* child(engine::GameObject* o, int index) {
  return o->transform()->getChild(index)->gameObject();
}
inline engine::Color colourOf(engine::GameObject* o) {
  return o->getComponent<engine::MeshRenderer>()->sharedMaterial()->color();
}
// The children shown: "3" for spoiler 3 alone, "" for none.
inline std::string activeChildren(engine::GameObject* holder) {
  std::string out;
  for (int i = 0; i < holder->transform()->childCount(); ++i)
    if (child(holder, i)->activeSelf()) out += std::to_string(i);
  return out;
}
// The styles shown on each wheel: "9,9,9,9".
inline std::string activeStyles(engine::GameObject* wheelHolder) {
  std::string out;
  for (int w = 0; w < 4; ++w) out += (w ? "," : "") + activeChildren(child(wheelHolder, w));
  return out;
}

}  // namespace game::testing
