// Pictures of a classic race at its start (the six cars before the chase camera, 1 s after the
// loading overlay) in a
// 1280 x 720 window, one per preset and track, for comparing the look of the presets and of
// renderer changes:
//   race_shot OUT_DIR [low,high] [0,3,6]   writes OUT_DIR/PRESET_trackN.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/render/race_window.h"

int main(int argc, char** argv) {
  if (argc < 2 || !std::getenv("DISPLAY")) {
    std::fprintf(stderr, "usage: race_shot OUT_DIR [PRESETS] [TRACKS] (under a display, e.g. Xvfb)\n");
    return 1;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  auto window = engine::Window::create({.title = "race_shot", .width = 1280, .height = 720, .vsync = false, .hidden = true});
  if (!window) return 1;
  for (const std::string& preset : bench::split(argc > 2 ? argv[2] : "low,high"))
    for (const std::string& track : bench::split(argc > 3 ? argv[3] : "0,3,6")) {
      bench::RaceWindow race(*window, engine::parseRenderQuality(preset), std::atoi(track.c_str()));
      for (int i = 0; i < 60; ++i) race.engine.frame(1.0 / 60), window->swap();
      const auto file = out / (preset + "_track" + track + ".png");
      if (!race.engine.service<engine::Renderer>()->saveScreenshot(file)) return 1;
      std::printf("%s\n", file.c_str());
    }
  return 0;
}
