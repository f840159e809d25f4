// The automation steps that go through the presentation layer: sounds in prints (and, with the
// input and widget services, keys, pointers, clicks, typing, tilt and screenshots).
#pragma once

namespace engine {
class Engine;
}

namespace engine::app {

class ScriptRunner;

void addPresentationSteps(ScriptRunner& runner, Engine& engine);

}  // namespace engine::app
