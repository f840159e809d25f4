// Clip synthesis: every sound the game ships, made from code, so it needs no recorded assets.
// All clips are mono at 44100 Hz and the same every run (seeded noise).
//
//   loops:     engine_on, engine_off, engine_idle  harmonic engine tones, 110 Hz at pitch 1 (pitch them
//                                                  with rpm: 0.75..1.75 gives 82..192 Hz), 2 s
//              wind, skid, nitro, turbo, reverse_beep, music_menu (20 s, 96 bpm), music_race (15 s, 128 bpm)
//   one-shots: engine_start (1.3 s: starter, catch at 0.65 s, a flare), crash, blowoff, gear_change, ui_click
//
// The levels are set so that, at equal volumes, the engine leads: engine layers peak near 0.9,
// effects lower, music near 0.5.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

struct BuiltinClipInfo {
  std::string_view name;
  bool loops;  // made to loop without a seam
};
std::span<const BuiltinClipInfo> builtinClips();

// Made on first use and kept for the rest of the process: clips are immutable, so every engine and
// test shares them. A clip has its name and length at once; its samples are synthesised on their
// first request (a run without a sound device never asks). Null (logged once) for a name not in
// builtinClips().
std::shared_ptr<AudioClip> builtinClip(std::string_view name);

// Synthesises the samples of every clip builtinClip() has handed out so far (the audio system
// with a device does it at each scene switch, so that nothing is made mid-race).
void synthesizeRequestedClips();

// A fresh synthesis every call, bypassing the cache.
std::shared_ptr<AudioClip> synthesizeClip(std::string_view name);

}  // namespace engine
