// The widgets' look, shared by the menu scenes, the garage and the race HUD: flat panels with
// rounded corners on a translucent dark backing, one accent colour (orange) for what can be pressed,
// white DejaVu Sans text, bold headings, targets at least 48 units high (canvas units of the
// 1280 x 720 reference; the canvas scales them to 1920 x 1080 and beyond), and locked things grey
// with a padlock.
//
//   GameObject* panel = kit::panel("Settings", canvas, {0.5f, 0.5f}, {760, 560});
//   kit::heading(panel, "Settings");
//   kit::button("Close", panel, "Close", {1, 1}, {140, 56}, {-24, -24}).onClick(menu, "Mainmenuscruptad.offSetting");
#pragma once

#include <memory>
#include <string>

#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/graphic.h"

namespace engine {
class Button;
class GameObject;
class Object;
class Slider;
class Texture;
}  // namespace engine

namespace game::kit {

inline constexpr engine::Color kAccent = engine::Color::from255(255, 140, 40);
inline constexpr engine::Color kBacking{0.06f, 0.07f, 0.09f, 0.78f};
inline constexpr engine::Color kCard{0.13f, 0.15f, 0.19f, 0.92f};
inline constexpr engine::Color kQuiet{0.22f, 0.25f, 0.31f, 1};  // buttons that are not the main choice
inline constexpr engine::Color kMuted{0.66f, 0.7f, 0.76f, 1};    // secondary text
inline constexpr engine::Color kLocked{0.3f, 0.32f, 0.36f, 1};
inline constexpr engine::Color kDim{0, 0, 0, 0.6f};             // behind a dialog
inline constexpr float kRadius = 14;
inline constexpr float kTarget = 56;  // a button's height

// A canvas scaled from 1280 x 720, halfway between matching width and height.
engine::GameObject* canvas(const char* name = "Canvas", int sortingOrder = 0);
// The keyboard's focus frame (MenuNavigator.highlight): four bars on a canvas that counts in
// pixels, above the rest; hidden until a key is used.
engine::GameObject* focusFrame();
// A child with a rect at an anchor of its parent (the pivot on that point), moved by offset.
engine::GameObject* node(const std::string& name, engine::GameObject* parent, engine::Vector2 anchor,
                         engine::Vector2 size, engine::Vector2 offset = {});
// A rect that fills its parent.
engine::GameObject* fill(const std::string& name, engine::GameObject* parent);
engine::Image* card(engine::GameObject* o, engine::Color color = kCard, float radius = kRadius);
// A panel on the dark backing, hidden or shown.
engine::GameObject* panel(const std::string& name, engine::GameObject* parent, engine::Vector2 anchor,
                          engine::Vector2 size, engine::Vector2 offset = {}, bool shown = true);
// A full-screen dim that takes every press, with the dialog's panel in its middle.
engine::GameObject* dialog(const std::string& name, engine::GameObject* parent, engine::Vector2 size);
engine::Text* text(const std::string& name, engine::GameObject* parent, const std::string& content, engine::Vector2 anchor,
                   engine::Vector2 size, engine::Vector2 offset, int fontSize,
                   engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool bold = false);
// The bold title along the top of a panel.
engine::Text* heading(engine::GameObject* panel, const std::string& title, int fontSize = 40);

struct ButtonWidget {
  engine::GameObject* object = nullptr;
  engine::Button* button = nullptr;
  engine::Image* face = nullptr;
  engine::Text* label = nullptr;
  // Adds a click binding; chains.
  const ButtonWidget& onClick(engine::Object* target, const std::string& operation, engine::Value argument = {}) const;
  const ButtonWidget& shows(engine::GameObject* target, bool on) const;  // GameObject.SetActive
};
enum class Look { Accent, Quiet };
ButtonWidget button(const std::string& name, engine::GameObject* parent, const std::string& label, engine::Vector2 anchor,
                    engine::Vector2 size, engine::Vector2 offset = {}, Look look = Look::Accent, int fontSize = 26);
// A face of any colour that takes presses, with a bold caption over the whole of it (the garage's
// and the race HUD's buttons).
ButtonWidget captioned(const std::string& name, engine::GameObject* parent, const std::string& caption,
                       engine::Vector2 anchor, engine::Vector2 size, engine::Vector2 offset, engine::Color face,
                       int fontSize);
// A 0..1 slider with a track, an accent fill and a round handle, `width` wide.
engine::Slider* slider(const std::string& name, engine::GameObject* parent, engine::Vector2 anchor, float width,
                       engine::Vector2 offset = {});
// A padlock drawn from two shapes, centred in its parent.
engine::GameObject* padlock(engine::GameObject* parent, float size);
// A five-pointed white star with soft edges, made once (tint it with the image's colour).
std::shared_ptr<engine::Texture> starTexture();

}  // namespace game::kit
