// Draws the showcase in a hidden 1280 x 720 window and writes one frame to a PNG:
//   showcase_shot OUT.png [SECONDS=2] [quality low|high]
// Run under xvfb-run on machines without a display. Prints the mean frame time to stderr.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "game/scenes/showcase.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [SECONDS] [low|high]\n", argv[0]);
    return 2;
  }
  engine::initLogging("info");
  const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
  const engine::RenderQuality quality = engine::parseRenderQuality(argc > 3 ? argv[3] : "low");
  auto window = engine::Window::create({.title = "showcase", .width = 1280, .height = 720, .vsync = false, .hidden = true});
  if (!window) return 1;
  auto renderer = engine::Renderer::createGl(*window, quality);
  if (!renderer) return 1;
  // The inner block destroys the engine, and the renderer handed to it, while the window still
  // exists; code sits outside to carry the result past that.
  int code = 0;
  {
    engine::Engine engine;
    engine::Renderer& r = engine.addService(std::move(renderer));
    game::registerShowcaseScene(engine.scenes());
    engine.scenes().loadSceneNow("showcase");
    // Each frame advances the scene by a fixed 1/30 s however long it takes to draw, so SECONDS
    // sets how far the scene runs, not the speed of the machine.
    const double step = 1.0 / 30;
    // 2 s gives 60 frames. atof turns text that is no number into 0; one frame is still drawn
    // then, so the mean has a divisor and the PNG a picture.
    const int frames = std::max(1, int(seconds / step));
    double total = 0;
    for (int i = 0; i < frames; ++i) {
      // The clock covers the swap too, which does not wait for the display since vsync is off.
      const auto t0 = std::chrono::steady_clock::now();
      engine.frame(step);
      window->swap();
      total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const engine::FrameStats& s = r.lastFrameStats();
    std::fprintf(stderr, "%d frames, mean %.1f ms; last frame: %d cameras, %d draws, %d draw calls, %d material binds, %d culled\n",
                 frames, total / frames, s.cameras, s.draws, s.drawCalls, s.materialChanges, s.culled);
    if (!r.saveScreenshot(argv[1])) code = 1;
  }
  return code;
}
