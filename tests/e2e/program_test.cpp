#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

TEST_F(ProgramTest, AGoodScriptPrintsOneLinePerPrintAndStoresItsWrites) {
  Result r = velkaro(headless(), R"([{"set_int": ["coins", 1000]}, {"load_scene": "menu"}, {"frames": 3},
      {"print": {"prefs": ["coins"], "scene": true}}, {"print": {"values": ["Time.frameCount"]}}])");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(json::parse(first), json::parse(R"({"step": 4, "prefs": {"coins": 1000}, "scene": {"index": 1, "name": "menu"}})"));
  EXPECT_EQ(json::parse(second)["values"]["Time.frameCount"], 3);
  EXPECT_EQ(velkaro(prefs("get coins")).out, "1000\n");
}

TEST_F(ProgramTest, AScriptErrorStopsWithStatusTwoAndStoresNothing) {
  Result r = velkaro(headless(), R"([{"set_int": ["coins", 77]}, {"frames": 1}, {"call": "NoSuchClass.Go"}])");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("step 3"), std::string::npos) << r.err;
  Result get = velkaro(prefs("get coins"));
  EXPECT_EQ(get.status, 1) << "nothing is flushed after an error";
  EXPECT_EQ(get.out, "");
}

TEST_F(ProgramTest, PrefsCommandForPlayersAndSupport) {
  EXPECT_EQ(velkaro(prefs("set coins int 5000")).status, 0);
  EXPECT_EQ(velkaro(prefs("set musicVol float 0.5")).status, 0);
  EXPECT_EQ(velkaro(prefs("set car0Color text red")).status, 0);
  EXPECT_EQ(velkaro(prefs("set coins int lots")).status, 2);
  EXPECT_EQ(velkaro(prefs("get musicVol")).out, "0.5\n");
  Result list = velkaro(prefs("list"));
  EXPECT_NE(list.out.find("coins"), std::string::npos);
  EXPECT_NE(list.out.find("car0Color"), std::string::npos);
  EXPECT_EQ(velkaro(prefs("reset")).status, 0);
  EXPECT_EQ(velkaro(prefs("get coins")).status, 1);
}

TEST_F(ProgramTest, SettingsFileErrorsStopStartUpWithFileAndLine) {
  std::ofstream(dir / "bad.toml") << "[screen]\nwidth = \"wide\"\n";
  Result r = velkaro(headless() + " --config " + (dir / "bad.toml").string(), "[]");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.toml:2"), std::string::npos) << r.err;

  std::ofstream(dir / "newer.toml") << "[screen]\nwidth = 800\n[hologram]\nbeam = 3\n";
  r = velkaro(headless() + " --config " + (dir / "newer.toml").string(),
              R"([{"print": {"values": ["Screen.width"]}}])");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("800"), std::string::npos);
  EXPECT_NE(r.err.find("hologram"), std::string::npos) << "an unknown section is a warning";
}

// A drive through the test yard (launch, a right turn, the handbrake, reverse) twice with the same
// seed: every body's pose and the car's state hash the same.
TEST_F(ProgramTest, TheSameSeedAndDrivingScriptGiveTheSameCarToTheLastBit) {
  const std::string script = R"([{"run": 5.3}, {"key_down": "W"}, {"run": 2.5}, {"key_down": "Right"}, {"run": 1.2},
      {"key_up": "Right"}, {"key_down": "Space"}, {"run": 0.8}, {"key_up": "Space"}, {"key_up": "W"},
      {"key_down": "S"}, {"run": 1}, {"key_up": "S"},
      {"print": {"poses": ["Car", "Car/Wheel FL Model", "Car/Wheel FR Model", "Car/Wheel RL Model", "Car/Wheel RR Model"],
                 "values": ["CarController.speed", "CarController.engineRPM", "CarController.currentGear",
                            "CarController.direction", "CarController.NoS", "CarWheel.totalSlip",
                            "SkidmarksManager.numMarks", "Time.time"]}}])";
  auto drive = [&] {
    Result r = velkaro(headless() + " --seed 5 --scene testyard", script);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
  };
  // FNV-1a over the canonical dump (keys sorted, shortest round-trip numbers).
  auto hash = [](const json& line) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : line["poses"].dump() + line["values"].dump()) h = (h ^ c) * 1099511628211ull;
    return h;
  };
  const json a = drive(), b = drive();
  const json& car = a["poses"]["Car"]["position"];
  EXPECT_GT(car[2].get<double>(), 20) << a.dump() << " drove off";
  EXPECT_GT(car[0].get<double>(), 5) << a.dump() << " turned right";
  EXPECT_GT(a["values"]["SkidmarksManager.numMarks"].get<int>(), 0) << a.dump() << " slid";
  EXPECT_EQ(hash(a), hash(b)) << a.dump() << "\n" << b.dump();
  std::printf("[ figures ] the drive hashes to %016llx\n", static_cast<unsigned long long>(hash(a)));
}

// In the window (Mesa's software OpenGL on the test display): scripts draw frames and screenshots
// write what was drawn.
TEST_F(ProgramTest, ScreenshotsInTheWindowShowTheDrawnFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the test command starts one";
  const fs::path shot = dir / "script.png";
  Result r = velkaro("--data-dir " + (dir / "data").string() + " --scene showcase",
                     R"([{"run": 0.2}, {"screenshot": ")" + shot.string() + R"("}, {"print": {"scene": true}}])");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("showcase"), std::string::npos);
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 10000u) << "a drawn scene, not an empty frame";

  const fs::path at = dir / "at.png";
  r = velkaro("--data-dir " + (dir / "data").string() + " --scene showcase --screenshot " + at.string() + " --at 0.1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(at));
}

// Drawing changes nothing that is simulated: the same drive in the test yard leaves the car in the
// same state, bit for bit, whether the frames are drawn in the window or not at all.
TEST_F(ProgramTest, AHeadlessAndAWindowedRunOfADriveGiveTheSameCar) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the test command starts one";
  const std::string script = R"([{"key_down": "W"}, {"run": 4.5}, {"key_down": "D"}, {"run": 1.5}, {"key_up": "D"},
      {"print": {"poses": ["Player"], "values": ["CarController.speed", "CarController.engineRPM",
                 "CarController.currentGear", "CarWheel.totalSlip", "CarWheel.lastSkidmark", "SkidmarksManager.numMarks"]}}])";
  const std::string common = " --data-dir " + (dir / "data").string() + " --scene testyard --frame-time 0.1";
  const Result drawn = velkaro(common, script);
  const Result headless = velkaro("--headless" + common, script);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  ASSERT_EQ(headless.status, 0) << headless.err;
  const json car = json::parse(headless.out);
  EXPECT_GT(car["values"]["CarController.speed"].get<double>(), 20) << "it drove";
  EXPECT_EQ(drawn.out, headless.out);
}

// No sound card (ALSA with an empty configuration, forced as OpenAL's only driver): one warning of
// ours, none of the sound libraries' own lines.
TEST_F(ProgramTest, WithoutASoundCardTheWindowRunSaysSoOnceInItsOwnWords) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the test command starts one";
  std::ofstream(dir / "alsa.conf") << "";
  Result r = velkaro("--data-dir " + (dir / "data").string() + " --scene showcase", R"([{"frames": 1}])",
                     "env -u ALSOFT_LOGLEVEL ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=" + (dir / "alsa.conf").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("audio: no output device opens; playing silently"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("AL lib"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, AHeadlessScreenshotIsAScriptError) {
  Result r = velkaro(headless(), R"([{"screenshot": "x.png"}])");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
}
