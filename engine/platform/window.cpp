/*
 * Wraps an SDL window and its OpenGL 3.3 core context. create() builds both or returns null after
 * undoing what had succeeded, and the destructor releases them in reverse. Sizes come from SDL on
 * each call, while the fullscreen and vsync flags change only once SDL has accepted the switch.
 * pollEvents empties SDL's queue, calls the handlers that are set and passes each event on to the
 * sink.
 */
#include "engine/platform/window.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace engine {

std::unique_ptr<Window> Window::create(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    spdlog::error("no window: SDL could not start its video subsystem ({})", SDL_GetError());
    return nullptr;
  }
  // These take effect when the window and context are created, so they have to come before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws into its own framebuffer; the window's needs only colour.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* sdl = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                     options.height, flags);
  if (!sdl) {
    spdlog::error("no window: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (!context) {
    spdlog::error("no OpenGL 3.3 core context: {}", SDL_GetError());
    SDL_DestroyWindow(sdl);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The object exists only once everything has succeeded, so its destructor's SDL_QuitSubSystem
  // pairs with the one init above; the failure paths quit for themselves.
  std::unique_ptr<Window> window(new Window());
  window->window_ = sdl;
  window->context_ = context;
  window->fullscreen_ = options.fullscreen;
  // Also makes the context current. A refusal is logged and does not fail creation.
  window->setVsync(options.vsync);
  return window;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Drawable pixels, not window units: with high-DPI scaling of 2, a window 1280 wide reports 2560.
int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::warn("fullscreen {} failed: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = on;
}

// The swap interval applies to the current context, hence makeCurrent first. Turning on tries -1
// and then 1; turning off goes straight to 0. On refusal vsync_ keeps its old value.
bool Window::setVsync(bool on) {
  makeCurrent();
  // Adaptive vsync first, where the driver has it.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) {
    vsync_ = true;
    return true;
  }
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    if (on) spdlog::warn("vsync on refused by the driver: {}", SDL_GetError());
    else spdlog::debug("vsync off refused by the driver: {}", SDL_GetError());
    return false;
  }
  vsync_ = on;
  return true;
}

void Window::setSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::pollEvents(const WindowEventHandlers& handlers, WindowEventSink* sink) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (handlers.quit) handlers.quit();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (handlers.focus) handlers.focus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_RESTORED:
            if (handlers.minimise) handlers.minimise(e.window.event == SDL_WINDOWEVENT_MINIMIZED);
            break;
          // Sent for resizes by the user and by code alike, setSize included.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Sizes are read from SDL on demand; the renderer resizes its framebuffer next frame.
            if (handlers.resize) handlers.resize(width(), height());
            break;
        }
        break;
      case SDL_KEYDOWN:
        // Key repeat is ignored, or holding F11 would flip the mode back and forth.
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
        break;
    }
    // The sink gets every event, handled above or not, F11 and quit included.
    if (sink) sink->handleSdlEvent(e);
  }
}

}  // namespace engine
