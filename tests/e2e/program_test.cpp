/*
 * Runs the built program as a separate process for each call and judges it by its exit status, its
 * two output streams and what a later run finds in the store. All runs within one test share that
 * test's data directory, so a prefs command can seed the store before a run and read it back
 * afterwards. The tests expect status 0 for success, 2 for a bad script, setting or command line,
 * and 1 when prefs is asked for a key that is not stored. Tests that need a window look for
 * DISPLAY first and skip themselves, or just their window cases, without it.
 */
#include <gtest/gtest.h>

#include "tests/e2e/program_fixture.h"

TEST_F(ProgramTest, AGoodScriptPrintsOneLinePerPrintAndStoresItsWrites) {
  Result r = velkaro(headless(), R"([{"set_int": ["coins", 1000]}, {"load_scene": "menu"}, {"frames": 3},
      {"print": {"prefs": ["coins"], "scene": true}}, {"print": {"values": ["Time.frameCount"]}}])");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  // The step number is the print's place in the script counted from 1: set_int, load_scene and
  // frames come before it, so it is 4.
  EXPECT_EQ(json::parse(first), json::parse(R"({"step": 4, "prefs": {"coins": 1000}, "scene": {"index": 1, "name": "menu"}})"));
  EXPECT_EQ(json::parse(second)["values"]["Time.frameCount"], 3);
  // Read by a second process, so the value must have reached the disk and not just the first run's
  // memory.
  EXPECT_EQ(velkaro(prefs("get coins")).out, "1000\n");
}

TEST_F(ProgramTest, AScriptErrorStopsWithStatusTwoAndStoresNothing) {
  // The bad call is the third step, after the write and a full frame, so the error arrives when
  // there is already something that could have been stored.
  Result r = velkaro(headless(), R"([{"set_int": ["coins", 77]}, {"frames": 1}, {"call": "NoSuchClass.Go"}])");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("step 3"), std::string::npos) << r.err;
  Result get = velkaro(prefs("get coins"));
  EXPECT_EQ(get.status, 1) << "nothing is flushed after an error";
  EXPECT_EQ(get.out, "");
}

// Scripts written carelessly or with intent: each stops with status 2 and says why, and the store
// keeps what it had (coins 5) without the script's own write (coins 77).
TEST_F(ProgramTest, HostileScriptsStopWithStatusTwoAndStoreNothing) {
  // Balanced brackets, so the text is well-formed JSON and the depth alone is at fault: 5000
  // levels against a limit of 100.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const fs::path big = dir / "big.json";
  std::ofstream(big) << "[";
  // Grows the one-byte file to 67108865 bytes, one more than 64 MiB, without writing them out. The
  // stream above is a temporary, closed at the end of its statement, so the "[" is already in the
  // file.
  fs::resize_file(big, (std::uintmax_t(64) << 20) + 1);
  // Nothing ever writes to this pipe. An ordinary open for reading would wait for a writer, so the
  // program has to look at the kind of file before it opens it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A script here is only the tail of an array; the loop below puts the opening bracket and the
  // write of coins 77 in front. That is why errors in the case's own step are reported at step 2.
  struct Case {
    std::string args;    // after the headless options
    std::string script;  // after the write of coins 77; empty: none through a file
    std::string message;
  };
  // The two huge integers are 2^64 - 1 and 2^64 - 2^31; cut down to a signed 32-bit number they
  // would pass as -1 and -2147483648, so the range must be checked before any narrowing. The
  // longest run is 2147483647 frames at 1/60 s, which gives 35791394.1 s. The numbers like 1e400
  // do not fit a double and fail while the script is read, so their messages name no step, whereas
  // 3e38 is readable and fails at its step.
  const std::vector<Case> cases = {
      {"", R"({"run": 1e400}])", "script error: the script cannot be read: number overflow parsing '1e400'"},
      {"", R"({"set_float": ["musicVol", -1e400]}])", "script error: the script cannot be read: number overflow"},
      {"", R"({"load_scene": 1e400}])", "script error: the script cannot be read: number overflow"},
      {"", R"({"drag": [0, 0, 1, 1, 1e400]}])", "script error: the script cannot be read: number overflow"},
      {"", R"({"set_int": [)" + deep + R"(, 5]}])", "script error: the script nests arrays and objects deeper than 100"},
      {"", R"({"print": {"values": )" + deep + R"(}}])", "script error: the script nests arrays and objects deeper"},
      {"", R"({"call": "Application.Quit", "args": )" + deep + R"(}])", "script error: the script nests arrays"},
      {"", R"({"set_int": ["coins", 18446744073709551615]}])",
       "script error at step 2: the value must be a whole 32-bit number, not 18446744073709551615"},
      {"", R"({"set_int": ["coins", 18446744071562067968]}])",
       "script error at step 2: the value must be a whole 32-bit number, not 18446744071562067968"},
      {"", R"({"run": 3e38}])", "script error at step 2: run wants seconds from 0 to 35791394.1 (2147483647 frames)"},
      {"", R"({"drag": [0, 0, 1, 1, 3e38]}])", "script error at step 2: drag takes [x0, y0, x1, y1, seconds]"},
      {"--frame-time 1e-300", R"({"run": 1}])", "velkaro: --frame-time wants seconds from 0.0001 to 1, not '1e-300'"},
      {"--frame-time 1e-12", R"({"run": 1}])", "velkaro: --frame-time wants seconds from 0.0001 to 1, not '1e-12'"},
      {"", "{\"frames\": 1},\n {\"run\" 2}]",
       "script error: the script is not valid JSON at line 2, column 9: syntax error while parsing object separator"},
      {"--script /dev/zero", "", "velkaro: the script /dev/zero is a device, not a file"},
      {"--script " + dir.string(), "", "velkaro: the script " + dir.string() + " is a directory, not a file"},
      {"--script " + (dir / "fifo").string(), "", "is a pipe, not a file"},
      {"--script " + big.string(), "", "velkaro: the script " + big.string() + " is larger than 64 MiB"},
      {"--script - </dev/zero", "", "velkaro: the script on standard input is larger than 64 MiB"},
      {"--script " + (dir / "absent.json").string(), "", "cannot read the script " + (dir / "absent.json").string()},
  };
  // Seeds the store with a value that differs from the 77 every scripted case tries to write.
  ASSERT_EQ(velkaro(prefs("set coins int 5")).status, 0);
  for (const Case& c : cases) {
    // Cut to 60 characters because the deeply nested scripts are over 10000 long.
    SCOPED_TRACE(c.args + " " + c.script.substr(0, 60));
    const std::string script = c.script.empty() ? "" : R"([{"set_int": ["coins", 77]}, )" + c.script;
    Result r = velkaro(headless() + " " + c.args, script);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // One look after the loop is enough: no case writes 5, so a write that slipped through in any of
  // them would still show.
  EXPECT_EQ(velkaro(prefs("get coins")).out, "5\n") << "a script's write before its error reached the store";
}

TEST_F(ProgramTest, CommandLineMistakesSayWhatThereIs) {
  Result r = velkaro(headless() + " --config " + (dir / "absent.toml").string(), "[]");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find((dir / "absent.toml").string() + ": no such settings file"), std::string::npos) << r.err;

  r = velkaro(headless() + " --scene nowhere", "[]");
  EXPECT_EQ(r.status, 2);
  // The message lists the scenes by index and name, so renaming or reordering one of these four
  // changes the text expected here.
  EXPECT_NE(r.err.find("no scene 'nowhere'; the scenes are 0 startup, 1 menu, 2 race, 3 duel"), std::string::npos)
      << r.err;

  // There is no --headless here and no look at DISPLAY, so on a machine without a display the test
  // relies on the options being refused before a window is needed.
  r = velkaro("--script - --screenshot " + (dir / "shot.png").string(), "[]");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--screenshot does not go with --script"), std::string::npos) << r.err;

  r = velkaro("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, PrefsCommandForPlayersAndSupport) {
  EXPECT_EQ(velkaro(prefs("set coins int 5000")).status, 0);
  EXPECT_EQ(velkaro(prefs("set musicVol float 0.5")).status, 0);
  EXPECT_EQ(velkaro(prefs("set car0Color text red")).status, 0);
  // A value that does not fit its type is a usage error, status 2, unlike the status 1 for a
  // missing key at the end of this test.
  EXPECT_EQ(velkaro(prefs("set coins int lots")).status, 2);
  EXPECT_EQ(velkaro(prefs("get musicVol")).out, "0.5\n");
  Result list = velkaro(prefs("list"));
  EXPECT_NE(list.out.find("coins"), std::string::npos);
  EXPECT_NE(list.out.find("car0Color"), std::string::npos);
  EXPECT_EQ(velkaro(prefs("reset")).status, 0);
  // After the reset the key is gone altogether, not set to 0.
  EXPECT_EQ(velkaro(prefs("get coins")).status, 1);
}

TEST_F(ProgramTest, SettingsFileErrorsStopStartUpWithFileAndLine) {
  // The bad value stands on the second line, below the section header, hence the ":2" looked for
  // in the message.
  std::ofstream(dir / "bad.toml") << "[screen]\nwidth = \"wide\"\n";
  Result r = velkaro(headless() + " --config " + (dir / "bad.toml").string(), "[]");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.toml:2"), std::string::npos) << r.err;

  std::ofstream(dir / "newer.toml") << "[screen]\nwidth = 800\n[hologram]\nbeam = 3\n";
  r = velkaro(headless() + " --config " + (dir / "newer.toml").string(),
              R"([{"print": {"values": ["Screen.width"]}}])");
  EXPECT_EQ(r.status, 0) << r.err;
  // The width from the known section still takes effect although the file also holds a section the
  // program does not know.
  EXPECT_NE(r.out.find("800"), std::string::npos);
  EXPECT_NE(r.err.find("hologram"), std::string::npos) << "an unknown section is a warning";
}

// Settings files edited by hand: a number outside its range stops start-up with the file, line and
// range, before anything is stored; a font file that is no font only costs the font. Fonts are
// baked only where widgets are drawn, so the font cases run in the window (on the test display).
TEST_F(ProgramTest, HostileSettingsFilesStopStartUpOrFallBack) {
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::ifstream dejavu(font, std::ios::binary);
  const std::string fontBytes((std::istreambuf_iterator<char>(dejavu)), std::istreambuf_iterator<char>());
  // The longest cut below is 100000 bytes, so the font has to be larger than that for every cut to
  // be a real truncation.
  ASSERT_GT(fontBytes.size(), 100000u) << "fonts-dejavu-core is missing";
  // Each cut keeps the start of the real font, so it gets past the header check and fails on a
  // table instead; notes.txt covers the failure at the header.
  for (std::size_t length : {2000, 12000, 100000})
    std::ofstream(dir / ("cut" + std::to_string(length) + ".ttf"), std::ios::binary) << fontBytes.substr(0, length);
  std::ofstream(dir / "notes.txt") << "[ui]\nfont = \"not a font\"\n";
  struct Case {
    std::string toml;
    int status;
    std::string message;  // on stderr, after the file's path
  };
  std::vector<Case> cases = {
      {"[time]\nfixed_step = 1e308\n", 2, ":2: [time] fixed_step must be from 0.0001 to 0.1, not 1e+308"},
      {"[time]\nfixed_step = nan\n", 2, ":2: [time] fixed_step must be from 0.0001 to 0.1, not nan"},
      {"[time]\nfixed_step = inf\n", 2, ":2: [time] fixed_step must be from 0.0001 to 0.1, not inf"},
      {"[time]\nfixed_step = -1\n", 2, ":2: [time] fixed_step must be from 0.0001 to 0.1, not -1"},
      {"[time]\nmaximum_delta = nan\n", 2, ":2: [time] maximum_delta must be from 0.001 to 10, not nan"},
      {"[screen]\nwidth = -1\n", 2, ":2: [screen] width must be from 320 to 16384, not -1"},
      {"[screen]\nheight = 0\n", 2, ":2: [screen] height must be from 240 to 16384, not 0"},
      {"[screen]\nwidth = 9223372036854775807\n", 2, ":2: [screen] width must be from 320 to 16384, not 9223372036854775807"},
      {"[net]\ntimeout = -1\n", 2, ":2: [net] timeout must be from 0.001 to 3600, not -1"},
      {"[net]\n\ntimeout = nan\n", 2, ":3: [net] timeout must be from 0.001 to 3600, not nan"},
      {"[ui]\nfont = \"" + (dir / "notes.txt").string() + "\"\n", 0,
       "widget font '" + (dir / "notes.txt").string() + "' is no usable font (no TrueType or OpenType header)"},
  };
  for (std::size_t length : {2000, 12000, 100000}) {
    const std::string cut = (dir / ("cut" + std::to_string(length) + ".ttf")).string();
    cases.push_back({"[ui]\nbold_font = \"" + cut + "\"\n", 0, "widget font '" + cut + "' is no usable font (its table"});
  }
  ASSERT_EQ(velkaro(prefs("set coins int 5")).status, 0);
  // What the store should hold at this point. It moves on only after a case that starts up, so
  // each refused file is checked against the last good value.
  std::string stored = "5\n";
  const bool display = std::getenv("DISPLAY") != nullptr;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.toml);
    // Status 0 marks the font cases, and these run in the window; a new case with status 0 would
    // be treated as one. The name hides the font path declared above.
    const bool font = c.status == 0;
    if (font && !display) continue;  // no display: the test command starts one
    std::ofstream(dir / "case.toml") << c.toml;
    // A different amount for each case, so an old value cannot pass for a new one. Cases 0 to 9
    // try 100 to 109 and must leave 5; the first font case, number 10, stores 110.
    const std::string coins = std::to_string(100 + i);
    const std::string where = font ? "--data-dir " + (dir / "data").string() : headless();
    Result r = velkaro(where + " --config " + (dir / "case.toml").string(),
                       R"([{"set_int": ["coins", )" + coins + R"(]}, {"load_scene": "menu"}, {"frames": 2}])");
    EXPECT_EQ(r.status, c.status) << r.err;
    // A refused setting is reported right after the path of the settings file; the font warnings
    // name the font file instead, so no path is put in front of them.
    EXPECT_NE(r.err.find((c.status ? (dir / "case.toml").string() : "") + c.message), std::string::npos) << r.err;
    if (c.status == 0) stored = coins + "\n";
    EXPECT_EQ(velkaro(prefs("get coins")).out, stored);
  }
}

// A drive through the test yard (launch, a right turn, the handbrake, reverse) twice with the same
// seed: every body's pose and the car's state hash the same.
TEST_F(ProgramTest, TheSameSeedAndDrivingScriptGiveTheSameCarToTheLastBit) {
  // The script prints once, at the end, because drive() parses the whole output as a single JSON
  // value.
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
    // Only the poses and values go into the hash. The unsigned product wraps modulo 2^64, which
    // the algorithm relies on.
    for (unsigned char c : line["poses"].dump() + line["values"].dump()) h = (h ^ c) * 1099511628211ull;
    return h;
  };
  const json a = drive(), b = drive();
  const json& car = a["poses"]["Car"]["position"];
  // These three checks guard the comparison below: two cars that never moved would hash the same
  // as well.
  EXPECT_GT(car[2].get<double>(), 20) << a.dump() << " drove off";
  EXPECT_GT(car[0].get<double>(), 5) << a.dump() << " turned right";
  EXPECT_GT(a["values"]["SkidmarksManager.numMarks"].get<int>(), 0) << a.dump() << " slid";
  EXPECT_EQ(hash(a), hash(b)) << a.dump() << "\n" << b.dump();
  // The hash is printed for information and compared with no stored number; the test only requires
  // the two runs to agree.
  std::printf("[ figures ] the drive hashes to %016llx\n", static_cast<unsigned long long>(hash(a)));
}

// In the window (Mesa's software OpenGL on the test display): scripts draw frames and screenshots
// write what was drawn.
TEST_F(ProgramTest, ScreenshotsInTheWindowShowTheDrawnFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the test command starts one";
  const fs::path shot = dir / "script.png";
  // Without --headless the program opens its window, which a screenshot needs.
  Result r = velkaro("--data-dir " + (dir / "data").string() + " --scene showcase",
                     R"([{"run": 0.2}, {"screenshot": ")" + shot.string() + R"("}, {"print": {"scene": true}}])");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("showcase"), std::string::npos);
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 10000u) << "a drawn scene, not an empty frame";

  const fs::path at = dir / "at.png";
  // The other way to a screenshot, by command-line options and with no script at all.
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
  // Begins with a space so that it can follow --headless directly. The fixed frame time gives both
  // runs the same steps: at 0.1 s a frame, the first 4.5 s are 45 frames.
  const std::string common = " --data-dir " + (dir / "data").string() + " --scene testyard --frame-time 0.1";
  const Result drawn = velkaro(common, script);
  const Result headless = velkaro("--headless" + common, script);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  ASSERT_EQ(headless.status, 0) << headless.err;
  const json car = json::parse(headless.out);
  // Shows that the car really drove; two cars standing still would also print the same text.
  EXPECT_GT(car["values"]["CarController.speed"].get<double>(), 20) << "it drove";
  // Compares the raw text, so a difference in any printed digit fails.
  EXPECT_EQ(drawn.out, headless.out);
}

// No sound card (ALSA with an empty configuration, forced as OpenAL's only driver): one warning of
// ours, none of the sound libraries' own lines.
TEST_F(ProgramTest, WithoutASoundCardTheWindowRunSaysSoOnceInItsOwnWords) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the test command starts one";
  std::ofstream(dir / "alsa.conf") << "";
  // The variables are set through env in front of the program and so reach this run only.
  // ALSOFT_LOGLEVEL is removed so that a level set in the caller's environment cannot add log
  // lines.
  Result r = velkaro("--data-dir " + (dir / "data").string() + " --scene showcase", R"([{"frames": 1}])",
                     "env -u ALSOFT_LOGLEVEL ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=" + (dir / "alsa.conf").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("audio: no output device opens; playing silently"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("AL lib"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, AHeadlessScreenshotIsAScriptError) {
  Result r = velkaro(headless(), R"([{"screenshot": "x.png"}])");
  // The refusal comes from the step itself, so the message carries a step number and the status is
  // that of any other script error.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
}
