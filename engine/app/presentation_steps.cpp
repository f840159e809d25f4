#include "engine/app/presentation_steps.h"

#include "engine/app/script_runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace engine::app {

using nlohmann::json;

void addPresentationSteps(ScriptRunner& runner, Engine& /*engine*/) {
  // "sounds": every audio source on the object and below it.
  runner.addPrintSection("sounds", [](const json& paths, json& out) -> std::optional<std::string> {
    if (!paths.is_array()) return "print section \"sounds\" takes an array of paths";
    out = json::object();
    for (const json& p : paths) {
      if (!p.is_string()) return "a path must be a text";
      const std::string& path = p.get_ref<const std::string&>();
      GameObject* o = resolveScriptPath(path);
      if (!o) {
        out[path] = nullptr;
        continue;
      }
      json list = json::array();
      for (const AudioSourceState& s : describeAudioSources(*o))
        list.push_back({{"clip", s.clip}, {"playing", s.playing}, {"volume", floatJson(s.volume)},
                        {"pitch", floatJson(s.pitch)}});
      out[path] = std::move(list);
    }
    return std::nullopt;
  });
}

}  // namespace engine::app
