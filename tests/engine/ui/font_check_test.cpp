// Font files that are no font, or a font cut short, never reach the atlas: the widgets fall back to
// the built-in font with a warning that names the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_check.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads the file whole. A file that cannot be opened gives an empty vector rather than an error,
// so callers have to check the size.
std::vector<std::uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds the real font in memory and a scratch directory on disk. The process id in the directory's
// name keeps test processes that run side by side from deleting each other's files.
struct FontFiles : ::testing::Test {
  const std::vector<std::uint8_t> dejavu = bytesOf(UiSettings{}.fontPath);
  fs::path dir = fs::temp_directory_path() / ("velkaro-fonts-" + std::to_string(getpid()));
  FontFiles() { fs::create_directories(dir); }
  ~FontFiles() override { fs::remove_all(dir); }
  fs::path write(const std::string& name, std::span<const std::uint8_t> bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed to anything that reads the file.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return dir / name;
  }
  // length must not exceed the font's size, or the end iterator would run past the buffer.
  std::vector<std::uint8_t> cut(std::size_t length) const { return {dejavu.begin(), dejavu.begin() + std::ptrdiff_t(length)}; }
  // DejaVu with one 32-bit field of the named table's record (tag 0, offset 8, length 12) replaced.
  std::vector<std::uint8_t> withRecordField(const char* table, int field, std::uint32_t value) const {
    std::vector<std::uint8_t> b = dejavu;
    // The table count sits in bytes 4 and 5, high byte first: 0x01 and 0x02 would give 258. The
    // records start at byte 12 and take 16 bytes each, so record 2 begins at 44.
    const std::size_t tables = std::size_t(b[4] << 8 | b[5]);
    for (std::size_t i = 0; i < tables; ++i) {
      const std::size_t record = 12 + 16 * i;
      if (std::memcmp(&b[record], table, 4) != 0) continue;
      // Writes the value high byte first, as the format stores it: 16 becomes 0, 0, 0, 16.
      for (int k = 0; k < 4; ++k) b[record + std::size_t(field + k)] = std::uint8_t(value >> (24 - 8 * k));
      return b;
    }
    // A missing table fails the test, but the unchanged font is still returned so that the caller
    // can go on.
    ADD_FAILURE() << "DejaVu has no table " << table;
    return b;
  }
};

TEST_F(FontFiles, TheCheckPassesRealFontsAndNamesWhatIsWrongWithOthers) {
  // Has to come first: cut(100000) below is valid only if the font is at least that long, and a
  // missing font file would read as empty.
  ASSERT_GT(dejavu.size(), 100000u) << "fonts-dejavu-core is missing";
  const std::string text = "[ui]\nfont = \"not a font\"\n";
  const std::vector<std::uint8_t> textBytes(text.begin(), text.end());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* problem;  // how the reason begins; nullptr: a good font
  };
  // Some cases cut the file and others patch one table record. 0xFFFFFFF0 is large enough to wrap
  // a 32-bit sum: added to 1,000 it gives 984, which would seem to lie inside the file. Replacing
  // field 0 renames a table, so that it is no longer found under its own tag.
  const Case cases[] = {
      {"DejaVu Sans", dejavu, nullptr},
      {"DejaVu Sans Bold", bytesOf(UiSettings{}.boldFontPath), nullptr},
      {"the fuzzer's smallest font", bytesOf(VELKARO_FUZZ_DIR "/seeds/font_check/tiny.ttf"), nullptr},
      {"empty", {}, "too short for a font"},
      {"a settings file", textBytes, "no TrueType or OpenType header"},
      {"header only", cut(12), "its table directory runs past the end of the file"},
      {"first 2,000 bytes", cut(2000), "its table "},
      {"first 12,000 bytes", cut(12000), "its table "},
      {"first 100,000 bytes", cut(100000), "its table "},
      {"all but the last byte", cut(dejavu.size() - 1), "its table "},
      {"a table's length past the end", withRecordField("name", 12, 0xFFFFFFF0u), "its table 'name' lies outside the file"},
      {"a table's offset past the end", withRecordField("post", 8, 0xFFFFFFF0u), "its table 'post' lies outside the file"},
      {"no character map", withRecordField("cmap", 0, 0x78787878u), "it has no 'cmap' table"},
      {"a short glyph index", withRecordField("loca", 12, 16), "its glyph index is cut short"},
      {"a short header table", withRecordField("head", 12, 50), "its 'head' table is cut short"},
      {"CFF outlines only", withRecordField("glyf", 0, 0x43464620u), "its outlines are CFF; use a TrueType font"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> problem = fontProblem(c.bytes);
    if (!c.problem) {
      // The message is evaluated only when the expectation fails, and then the optional holds a
      // value, so the dereference is valid.
      EXPECT_FALSE(problem) << *problem;
      continue;
    }
    // Ends the test if no problem was reported, because the next line dereferences the result.
    ASSERT_TRUE(problem);
    // Compares only the beginning, so the truncated files need not say which table was the first
    // to run past the end.
    EXPECT_TRUE(problem->starts_with(c.problem)) << *problem;
  }
}

TEST_F(FontFiles, WidgetsFallBackToTheBuiltInFontWithAWarningNamingTheFile) {
  const std::string text = "coins = 5000 # a note, not a font\n";
  const fs::path textFile = write("notes.txt", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  const fs::path truncated = write("DejaVuSans-cut.ttf", cut(12000));
  struct Case {
    UiSettings settings;
    std::string warning;
  };
  // Each settings object changes one path and keeps the defaults for the rest, so one bad file is
  // behind each warning.
  UiSettings textFont, cutBold, directory, missing;
  textFont.fontPath = textFile.string();
  // The label below does not ask for bold, yet the warning about the bold file is still expected.
  cutBold.boldFontPath = truncated.string();
  directory.fontPath = dir.string();
  missing.fontPath = (dir / "absent.ttf").string();
  const Case cases[] = {
      {textFont, "widget font '" + textFile.string() + "' is no usable font (no TrueType or OpenType header): using the built-in font"},
      {cutBold, "widget font '" + truncated.string() + "' is no usable font (its table "},
      {directory, "widget font '" + dir.string() + "' is no usable font (is not a regular file)"},
      {missing, "widget font '" + (dir / "absent.ttf").string() + "' is missing: using the built-in font"},
  };
  initLogging("info");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    // Forgets which messages were already logged once, so that an earlier case or test cannot have
    // used up the warning expected here.
    resetLogOnce();
    // Capturing starts before the engine and the UI service exist, so a warning given while they
    // are set up is caught as well.
    LogCapture log;
    Engine engine;
    UiSystem& ui = engine.addService(std::make_unique<UiSystem>(c.settings));
    GameObject* canvas = GameObject::create("Canvas");
    canvas->addComponent<RectTransform>();
    canvas->addComponent<Canvas>();
    GameObject* label = GameObject::create("Label", canvas->transform());
    label->addComponent<RectTransform>()->place({0, 0}, {400, 100}, {10, 10});
    label->addComponent<Text>("Coins 1000 $")->fontSize = 36;
    const UiDrawList list = ui.buildDrawList();
    // "Coins 1000 $" has ten visible characters besides its two spaces, and four corners for each
    // make 40 vertices.
    EXPECT_GE(list.vertices.size(), 40u) << "the label's ten glyphs are drawn in the built-in font";
    // Exactly one: none would hide the fallback from the user, and more would repeat it. The first
    // captured line is printed on failure, with a guard for an empty log.
    EXPECT_EQ(log.count(c.warning), 1u) << (log.lines().empty() ? "" : log.lines().front());
  }
}

}  // namespace
}  // namespace engine
