// `velkaro [--data-dir DIR] prefs ...`: lets players and support look at and fix the
// preference store without starting the game.
//
//   list                         one line per key: key<TAB>type<TAB>value (int, float, text);
//                                tab, newline, CR and backslash in keys and texts print as
//                                \t \n \r \\, every other control character (NUL and ESC
//                                included) as \xHH, so that every key stays on one line and
//                                nothing reaches the terminal as a command
//   get KEY                      the bare value and a newline; an absent key says so on
//                                stderr, status 1
//   set KEY int|float|text VALUE strict: a whole 32-bit number, a finite float, a text of at
//                                most 64 KiB; committed before it returns
//   reset                        deletes every key and commits
//
// list and get read a store that cannot be written (read-only folder, full disk); set and
// reset say it cannot be written. Status: 0 done, 1 absent key or the store could not be read
// or saved, 2 bad usage or value.
// Floats print as the shortest text that reads back the same value.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

int runPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& file, std::ostream& out,
                    std::ostream& err);

}  // namespace engine
