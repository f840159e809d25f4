// A large picture download against the frame: the longest frame while a 4096 x 4096 PNG arrives
// from a loopback server and decodes, against the time the same decode takes on the calling
// thread (what a frame would stall for if the decode ran there). Prints both and their ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/engine.h"
#include "engine/net/net_system.h"
#include "engine/net/web_request.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "tests/engine/net/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Encodes through a file, because the bytes served and decoded are read back from what writePng
// wrote. The process id in its name keeps two benchmarks running at once apart.
std::string bigPng() {
  engine::PixelImage image{4096, 4096, {}};
  image.rgba.resize(std::size_t(4096) * 4096 * 4);
  // All four channels, alpha included, get the pixel's column divided by 16: byte 400 belongs to
  // pixel 100, so it becomes 100 / 16 = 6. The last column gives 4095 / 16 = 255, which still fits
  // a byte.
  for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = std::uint8_t((i / 4) % 4096 / 16);
  const auto path = std::filesystem::temp_directory_path() / ("velkaro-bench-" + std::to_string(getpid()) + ".png");
  engine::writePng(path, image);
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace

int main() {
  const std::string png = bigPng();
  const auto* data = reinterpret_cast<const std::uint8_t*>(png.data());

  // Starts far above any real decode, so the first run replaces it. The minimum of three drops
  // runs slowed by other work on the machine.
  double inline_seconds = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t = Clock::now();
    if (!engine::decodePicture({data, png.size()})) return 1;
    inline_seconds = std::min(inline_seconds, since(t));
  }

  // The handler holds png by reference and answers every request with it, whatever the path, so
  // png must outlive the server.
  velkaro_test::LoopbackServer server(
      [&](int socket, const velkaro_test::HttpRequest&) { velkaro_test::LoopbackServer::reply(socket, 200, png); });
  engine::NetConfig config;
  // Raises the limit to the encoded size if the default is lower; a larger default stays.
  config.maxPictureBytes = std::max(config.maxPictureBytes, png.size());
  engine::Engine engine;
  engine.addService(std::make_unique<engine::NetSystem>(config));
  double longest = 0;
  for (int i = 0; i < 3; ++i) {
    auto request = engine::WebRequest::getTexture(server.url("/big.png"));
    request->send();
    // The request is driven by calling frame() until it is done. Only frame() is timed, not the
    // pause after it, and the maximum runs across all three downloads, so one slow frame anywhere
    // decides the result.
    while (!request->isDone()) {
      const auto t = Clock::now();
      engine.frame(1.0 / 60);
      longest = std::max(longest, since(t));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!request->texture()) return 1;
  }
  std::printf("4096 x 4096 PNG, %zu bytes\n", png.size());
  std::printf("decode on the calling thread (best of 3): %.1f ms\n", inline_seconds * 1e3);
  std::printf("longest frame while downloading and decoding (3 runs): %.2f ms\n", longest * 1e3);
  std::printf("ratio longest frame / inline decode: %.4f\n", longest / inline_seconds);
  return 0;
}
