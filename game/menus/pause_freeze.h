// The pause's freeze: pausing (the pause button, the home key) freezes the game 1 s of game time
// after the press, by a delayed `ontimescalezeroqevii` of the behaviour that paused. Resuming
// cancels a freeze still pending on the button handler and on the race controller, so a game
// resumed within that second is not frozen afterwards with no panel up.
#pragma once

namespace engine {
class Behaviour;
}

namespace game {

inline constexpr float kPauseFreezeDelay = 1.0f;

// `owner` registers the operation "ontimescalezeroqevii".
void schedulePauseFreeze(engine::Behaviour& owner);
void cancelPauseFreezes();

}  // namespace game
