// The fuzzed readers, one function each: the bytes of one input in, no result out. Each must
// return for every input without a crash, a hang or a memory error; a bad input is a script error,
// a settings error or a refused font, never a fault. The libFuzzer programs (fuzz_main.cpp, built
// by scripts/fuzz.sh) and the ordinary regression test (tests/fuzz) call the same functions.
#pragma once

#include <cstdint>
#include <span>

namespace velkaro_fuzz {

// A script run against a small headless engine with the program's services (frames capped).
void scriptReader(std::span<const std::uint8_t> bytes);
// A settings file read over every engine module's settings, then each value read back.
void settingsReader(std::span<const std::uint8_t> bytes);
// A font file's bytes through the font check.
void fontCheck(std::span<const std::uint8_t> bytes);

}  // namespace velkaro_fuzz
