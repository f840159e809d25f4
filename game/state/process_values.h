// The process-wide values that carry choices from one scene to the next and the single instances
// of a race scene. They live on their owner classes (GameControllerScript::whichlevel …); this
// puts every one back to the value a new process starts with (tests run many games in one process).
#pragma once

namespace game {

void resetProcessWideValues();

}  // namespace game
