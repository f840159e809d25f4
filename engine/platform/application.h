// Application: what the game knows about the program around it — quit, the "editor run" flag
// (the development mode in which ad points show nothing), the installed version text ("1.0") and
// package identifier, and the screen (size and density: settings until a window reports them;
// the sleep timeout the game sets). Focus and pause events reach behaviours through the engine.
// The game asks for fullscreen and a window size through Screen; the window, where there is one,
// takes the request at the end of the frame (headless runs only record it).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/engine.h"

namespace engine {

struct ApplicationInfo {
  std::string version = "1.0";
  std::string identifier = "com.velkaro.rally";
  bool editor = false;
  int screenWidth = 1280;
  int screenHeight = 720;
  float dpi = 96.0f;
  bool fullscreen = false;
};

// What the game asked of the window since the window last looked.
struct DisplayRequest {
  std::optional<bool> fullscreen;
  std::optional<std::pair<int, int>> size;
};

class ApplicationService {
public:
  explicit ApplicationService(ApplicationInfo info) : info_(std::move(info)) {}
  ApplicationInfo& info() { return info_; }
  int sleepTimeout = -1;  // -1: never sleep
  DisplayRequest display;

private:
  ApplicationInfo info_;
};

struct Application {
  static const std::string& version();
  static const std::string& identifier();
  static bool isEditor();
  static bool isFocused();
  // Asks the runner to end the program after this frame; behaviours hear their quit event first.
  static void quit();
};

struct Screen {
  static int width();
  static int height();
  static float dpi();
  static void setSize(int width, int height);  // the window reports its size here
  static int sleepTimeout();
  static void setSleepTimeout(int timeout);
  static bool fullscreen();
  static void setFullscreen(bool on);       // the window's report, or a request (below)
  static void requestFullscreen(bool on);
  static void requestResolution(int width, int height);
};

}  // namespace engine
