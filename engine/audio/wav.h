// writeWav: float samples (-1..1, interleaved when stereo) to a 16-bit PCM WAV file, for listening
// to a clip or an offline mix. Samples beyond -1..1 are clipped. False (logged) when the file
// cannot be written.
#pragma once

#include <filesystem>
#include <span>

namespace engine {

bool writeWav(const std::filesystem::path& path, std::span<const float> samples, int channels, int rate);

}  // namespace engine
