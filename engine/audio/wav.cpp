/*
 * Builds the whole WAV image in memory, a 44-byte header followed by the samples, and writes it in
 * one call. Multi-byte numbers are split by shifts, low byte first, so the layout does not depend
 * on the host's byte order.
 */
#include "engine/audio/wav.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace engine {

namespace {
void put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(char(v & 0xff));
  out.push_back(char(v >> 8));
}
void put32(std::vector<char>& out, std::uint32_t v) {
  put16(out, std::uint16_t(v & 0xffff));
  put16(out, std::uint16_t(v >> 16));
}
// Copies exactly four characters, leaving out the terminator.
void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

bool writeWav(const std::filesystem::path& path, std::span<const float> samples, int channels, int rate) {
  if (channels < 1 || rate <= 0) return false;
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  std::vector<char> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // The RIFF size counts what follows this field: 36 more header bytes plus the samples.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, std::uint16_t(channels));
  put32(out, std::uint32_t(rate));
  put32(out, std::uint32_t(rate * channels * 2));
  put16(out, std::uint16_t(channels * 2));
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  for (float s : samples) {
    // NaN would pass through clamp and has no valid integer value, so non-finite samples become
    // silence.
    const float clipped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    put16(out, std::uint16_t(std::int16_t(std::lround(clipped * 32767.0f))));
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), std::streamsize(out.size()));
  if (!file) {
    spdlog::warn("audio: could not write {}", path.string());
    return false;
  }
  return true;
}

}  // namespace engine
