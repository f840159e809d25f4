/*
 * Answers the game's questions about the program and its screen by forwarding each static call to
 * the current engine or its ApplicationService, so no state is kept here. Reports such as setSize
 * change the values that the getters read, while the request functions leave a note in the
 * service's DisplayRequest. The registrations at the end publish a few of these calls by name.
 */
#include "engine/platform/application.h"

#include "engine/core/assert.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
ApplicationService& service() {
  auto* s = Engine::current().service<ApplicationService>();
  VELKARO_ASSERT(s, "no ApplicationService: the runner adds one; tests add their own");
  return *s;
}
}  // namespace

const std::string& Application::version() { return service().info().version; }
const std::string& Application::identifier() { return service().info().identifier; }
bool Application::isEditor() { return service().info().editor; }
bool Application::isFocused() { return Engine::current().focused(); }
void Application::quit() { Engine::current().requestQuit(); }

int Screen::width() { return service().info().screenWidth; }
int Screen::height() { return service().info().screenHeight; }
float Screen::dpi() { return service().info().dpi; }
void Screen::setSize(int width, int height) {
  service().info().screenWidth = width;
  service().info().screenHeight = height;
}
int Screen::sleepTimeout() { return service().sleepTimeout; }
void Screen::setSleepTimeout(int timeout) { service().sleepTimeout = timeout; }
bool Screen::fullscreen() { return service().info().fullscreen; }
void Screen::setFullscreen(bool on) { service().info().fullscreen = on; }
void Screen::requestFullscreen(bool on) {
  // The second write makes fullscreen() return the new value at once, before any window has acted
  // on the request.
  service().display.fullscreen = on;
  setFullscreen(on);
}
// A later request replaces an earlier one. The getters do not change: after asking for 1920 by
// 1080 at 1280 by 720, width() stays 1280 until setSize is called.
void Screen::requestResolution(int width, int height) { service().display.size = std::pair{width, height}; }

namespace {
std::string versionText() { return Application::version(); }
bool editorFlag() { return Application::isEditor(); }
int screenWidth() { return Screen::width(); }
int screenHeight() { return Screen::height(); }
}  // namespace

VELKARO_REGISTER(Application) {
  r.value("version", &versionText);
  r.value("isEditor", &editorFlag);
  r.op("Quit", &Application::quit);
}

VELKARO_REGISTER(Screen) {
  r.value("width", &screenWidth);
  r.value("height", &screenHeight);
}

}  // namespace engine
