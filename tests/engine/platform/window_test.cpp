// The window's events as the runner hears them. Needs an X display (the test command starts
// Xvfb); skips without one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/window.h"

namespace engine {
namespace {

// Keeps only the event types, in arrival order, so one vector comparison checks both count and
// sequence.
struct Recorder : WindowEventSink {
  std::vector<Uint32> types;
  void handleSdlEvent(const SDL_Event& e) override { types.push_back(e.type); }
};

// Sets just the type and the window event id. A size change pushed this way carries no dimensions,
// so the expected resize text comes from the window itself.
void pushWindowEvent(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  SDL_PushEvent(&e);
}

TEST(WindowEvents, ReachTheirHandlersAndEveryEventReachesTheSink) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run";
  auto window = Window::create({.title = "event test", .width = 320, .height = 240, .vsync = false, .hidden = true});
  if (!window) GTEST_SKIP() << "no OpenGL 3.3 window on this display";
  // Empties the queue with no handlers set, so startup events can't add entries to the exact lists
  // compared below.
  window->pollEvents({});  // what the window system says about a new window

  std::vector<std::string> heard;
  WindowEventHandlers handlers;
  handlers.quit = [&] { heard.push_back("quit"); };
  handlers.focus = [&](bool focused) { heard.push_back(focused ? "focus" : "blur"); };
  handlers.minimise = [&](bool minimised) { heard.push_back(minimised ? "minimise" : "restore"); };
  handlers.resize = [&](int w, int h) { heard.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); };
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  // No handler is set for keys, so this press shows up in the sink alone: seven types there
  // against six strings in heard.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  SDL_PushEvent(&key);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);

  Recorder sink;
  window->pollEvents(handlers, &sink);
  // Read after polling, from the same window the resize handler reports on; at 320 by 240 the
  // expected entry is "resize 320x240".
  const std::string size = std::to_string(window->width()) + "x" + std::to_string(window->height());
  EXPECT_EQ(heard, (std::vector<std::string>{"blur", "minimise", "restore", "focus", "resize " + size, "quit"}));
  // The five window events share one type, so this proves their number and place; heard tells them
  // apart.
  EXPECT_EQ(sink.types, (std::vector<Uint32>{SDL_WINDOWEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT,
                                             SDL_WINDOWEVENT, SDL_KEYDOWN, SDL_QUIT}))
      << "the input backend hears window events too (focus loss lifts its keys)";
}

}  // namespace
}  // namespace engine
