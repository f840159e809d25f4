/*
 * Looks up the PrefsService of the current engine on each call and asserts when the engine has
 * none.
 */
#include "engine/prefs/prefs.h"

#include "engine/core/assert.h"

namespace engine {

PrefStore& Prefs::store() {
  auto* service = Engine::current().service<PrefsService>();
  VELKARO_ASSERT(service, "no preference store: add a PrefsService to the engine (PrefStore::inMemory() in tests)");
  return service->store();
}

}  // namespace engine
