// The real program run as a player or a check runs it: its command line, an automation script
// through a file, its output and status, in a data directory of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/pref_store.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ProgramTest : public ::testing::Test {
protected:
  fs::path dir;
  ProgramTest() {
    const char* root = std::getenv("VELKARO_TEST_TMP");
    dir = fs::path(root ? root : fs::temp_directory_path().string()) /
          ("e2e-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ProgramTest() override { fs::remove_all(dir); }

  // Runs the program with the arguments; a script, when given, goes in through a file. `prefix`
  // goes before the program (an env command).
  Result velkaro(const std::string& args, const std::string& script = {}, const std::string& prefix = {}) {
    std::string command = (prefix.empty() ? "" : prefix + " ") + std::string(VELKARO_BINARY) + " " + args;
    if (!script.empty()) {
      std::ofstream(dir / "script.json") << script;
      command += " --script " + (dir / "script.json").string();
    }
    command += " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
  }
  std::string headless() { return "--headless --data-dir " + (dir / "data").string(); }
  std::string prefs(const std::string& args) { return "--data-dir " + (dir / "data").string() + " prefs " + args; }
};

}  // namespace
