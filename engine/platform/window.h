// Window: the game's SDL window with its OpenGL 3.3 core context. Resizable; fullscreen
// (desktop resolution) and vsync switch at run time. 1280 x 720 windowed with vsync by
// default; `hidden` makes an invisible window for tests and screenshots (the renderer draws
// offscreen and only presents to the window, so a hidden one works the same).
//
// pollEvents() reads the window system's events: F11 switches fullscreen; quit, focus, minimise
// and resize reach the caller's handlers; every event also goes to an event sink (the SDL input
// backend), so no one above the window and input needs SDL. width() and height() are always the
// drawable size in pixels.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

// Takes the window system's events as they come: the input backend over the same library.
class WindowEventSink {
public:
  virtual void handleSdlEvent(const SDL_Event& event) = 0;

protected:
  ~WindowEventSink() = default;
};

// What the window's own events mean to the one who polls them; unset handlers ignore them.
struct WindowEventHandlers {
  std::function<void()> quit;
  std::function<void(bool focused)> focus;
  std::function<void(bool minimised)> minimise;   // false: restored
  std::function<void(int width, int height)> resize;  // the new drawable size in pixels
};

struct WindowOptions {
  std::string title = "Velkaro";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;
};

class Window {
public:
  // Null with a logged reason when there is no display or no OpenGL 3.3 core context.
  static std::unique_ptr<Window> create(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int width() const;
  int height() const;

  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  bool vsync() const { return vsync_; }
  // False when the driver refuses (the old setting stays).
  bool setVsync(bool on);
  void setTitle(const std::string& title);
  // The windowed size in screen coordinates; a resize event follows with the drawable size.
  void setSize(int width, int height);

  void swap();
  // Every pending event, in order: first to the handlers, then to the sink.
  void pollEvents(const WindowEventHandlers& handlers, WindowEventSink* sink = nullptr);

  SDL_Window* sdlWindow() const { return window_; }
  void makeCurrent();

private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
};

}  // namespace engine
