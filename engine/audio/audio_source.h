// AudioSource: plays a clip from its object. Defaults: volume 1, pitch 1, not looping, plays when
// enabled (playOnAwake), flat (spatialBlend 0), heard in full within minDistance 1 and not at all
// beyond maxDistance 500 (an inverse-distance fall-off that fades out to silence at maxDistance).
//
// The volume is stored clamped to 0..1; the pitch is stored as set, and a pitch of 0 or less holds
// the sound where it is (it still counts as playing). Playing without a clip does nothing. A clip
// that does not loop stops by itself at its end. Disabling the source stops it.
// Needs an AudioSystem service on the engine (engine/audio/audio_system.h) to be heard or to play.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource final : public Behaviour {
  VELKARO_COMPONENT(AudioSource)
public:
  AudioSource() = default;
  // A copy takes the settings, not the playback.
  AudioSource(const AudioSource& other) = default;
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // Another clip stops what is playing.
  void setClip(std::shared_ptr<AudioClip> clip);

  float volume() const { return volume_; }
  void setVolume(float volume);
  float pitch() const { return pitch_; }
  void setPitch(float pitch) { pitch_ = pitch; }
  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool play) { playOnAwake_ = play; }
  bool mute() const { return mute_; }
  void setMute(bool mute) { mute_ = mute; }
  // 0: the same everywhere, 1: placed and faded by distance; clamped to 0..1.
  float spatialBlend() const { return spatialBlend_; }
  void setSpatialBlend(float blend);
  float minDistance() const { return minDistance_; }
  void setMinDistance(float distance);
  float maxDistance() const { return maxDistance_; }
  void setMaxDistance(float distance);

  // Playback position in the clip, seconds. Set before play() to start there.
  float time() const;
  void setTime(float seconds);

  void play();
  void stop();  // also stops its one-shots
  void pause();
  void unPause();
  // Playing (its clip, held by a pitch of 0 or not, or any of its one-shots); false while paused.
  bool isPlaying() const;
  // Plays a clip once over whatever this source plays, at this source's volume times volumeScale.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

private:
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool playOnAwake_ = true;
  bool mute_ = false;
  float spatialBlend_ = 0.0f;
  float minDistance_ = 1.0f;
  float maxDistance_ = 500.0f;
};

}  // namespace engine
