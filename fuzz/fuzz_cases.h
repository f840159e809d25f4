// The fuzzed readers, one function each: the bytes of one input in, no result out. Each must
// return for every input without a crash, a hang or a memory error; a bad input is a script error,
// a settings error, a refused font, reply or picture, never a fault. The libFuzzer programs (fuzz_main.cpp, built
// by scripts/fuzz.sh) and the ordinary regression test (tests/fuzz) call the same functions.
#pragma once

#include <cstdint>
#include <span>

namespace velkaro_fuzz {

// A script run against a small headless engine: the program's services but physics and the
// renderer (no name a script reaches needs them; setting up the one and baking the widget font for
// the other would be most of each run), with few frames per step and per script.
void scriptReader(std::span<const std::uint8_t> bytes);
// A settings file read over every engine module's settings, then each value read back.
void settingsReader(std::span<const std::uint8_t> bytes);
// A font file's bytes through the font check.
void fontCheck(std::span<const std::uint8_t> bytes);
// The promotion service's reply, read as the promotion tile reads it.
void promotionReply(std::span<const std::uint8_t> bytes);
// Version texts, parsed and compared as the version check does.
void versionNumber(std::span<const std::uint8_t> bytes);
// A downloaded picture through the decoder, at the download limits.
void pictureDecode(std::span<const std::uint8_t> bytes);

}  // namespace velkaro_fuzz
