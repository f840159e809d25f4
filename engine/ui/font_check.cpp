/*
 * Decides whether a font's bytes hold the tables a glyph reader needs, and returns the first
 * problem found as text, or nothing. readFont loads the file and passes it to fontProblem, which
 * locates the font, walks its table directory and hands the tables to cmapProblem and then
 * glyphsProblem. The order matters: both take the table ranges and minimum sizes as already
 * checked.
 */
#include "engine/ui/font_check.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <filesystem>

namespace engine {

namespace {

// Puts the first character in the top byte, as u32 does with file bytes, so a tag compares as one
// number.
constexpr std::uint32_t tag(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// Big-endian reads; callers check the range first.
struct Bytes {
  std::span<const std::uint8_t> b;
  // Subtracting from the size, not adding offset and length, keeps a huge value from wrapping: of
  // 100 bytes, offset 90 with length 20 fails because only 10 are left.
  bool has(std::uint64_t offset, std::uint64_t length) const { return offset <= b.size() && length <= b.size() - offset; }
  std::uint16_t u16(std::uint64_t o) const { return std::uint16_t(b[o] << 8 | b[o + 1]); }
  std::uint32_t u32(std::uint64_t o) const { return std::uint32_t(u16(o)) << 16 | u16(o + 2); }
};

struct Table {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  bool present = false;
};

std::string tagText(std::uint32_t t) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((t >> shift) & 0xff);
    text += c >= 0x20 && c < 0x7f ? c : '?';
  }
  return "'" + text + "'";
}

// The character map the glyph reader picks: the last Unicode one, of a format it can read.
std::optional<std::string> cmapProblem(const Bytes& file, const Table& cmap) {
  // Offsets below count from the start of the cmap table, and has() on this view keeps them inside
  // that table.
  const Bytes t{file.b.subspan(cmap.offset, cmap.length)};
  if (!t.has(0, 4)) return "its character map is cut short";
  const std::uint32_t records = t.u16(2);
  if (!t.has(4, 8ull * records)) return "its character map's records run past the table";
  std::optional<std::uint32_t> chosen;
  for (std::uint32_t i = 0; i < records; ++i) {
    const std::uint64_t r = 4 + 8ull * i;
    const std::uint16_t platform = t.u16(r), encoding = t.u16(r + 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = t.u32(r + 4);
  }
  if (!chosen) return "it has no Unicode character map";
  const std::uint64_t at = *chosen;
  if (!t.has(at, 4)) return "its Unicode character map lies outside the table";
  const std::uint16_t format = t.u16(at);
  // length is what the subtable claims and needed is what its own counts call for. needed stays 0
  // when a format 4 or 6 count lies beyond the table, which the final test refuses.
  std::uint64_t length = 0, needed = 0;
  switch (format) {
    case 0:
    case 4:
    case 6:
      length = t.u16(at + 2);
      if (format == 0) needed = 6 + 256;
      // With 10 segments the field holds 20, so 16 + 4 * 20 = 96 bytes: a 14-byte header, four
      // 20-byte arrays and 2 bytes of padding.
      if (format == 4 && t.has(at, 8)) needed = 16 + 4ull * t.u16(at + 6);  // four arrays of segCountX2 / 2
      if (format == 6 && t.has(at, 10)) needed = 10 + 2ull * t.u16(at + 8);
      break;
    case 12:
    case 13:
      if (!t.has(at, 16)) return "its Unicode character map is cut short";
      length = t.u32(at + 4);
      needed = 16 + 12ull * t.u32(at + 12);
      break;
    default: return "its Unicode character map has format " + std::to_string(format) + ", which is not read";
  }
  if (needed == 0 || length < needed || !t.has(at, length)) return "its Unicode character map is cut short";
  return std::nullopt;
}

// Every glyph's place in glyf, and the horizontal metrics of every glyph.
std::optional<std::string> glyphsProblem(const Bytes& file, const Table& head, const Table& maxp, const Table& hhea,
                                         const Table& hmtx, const Table& loca, const Table& glyf) {
  // The fixed offsets here rely on the minimum sizes fontProblem has checked: 6 bytes of maxp, 36
  // of hhea and 54 of head.
  const std::uint32_t glyphs = file.u16(maxp.offset + 4);
  const std::uint32_t longMetrics = file.u16(hhea.offset + 34);
  if (glyphs > 0 && longMetrics == 0) return "its horizontal header lists no metrics";
  const std::uint64_t shortMetrics = glyphs > longMetrics ? glyphs - longMetrics : 0;
  // The first longMetrics glyphs take 4 bytes each and the rest 2: 100 glyphs with 98 long metrics
  // need 392 + 4 = 396 bytes.
  if (hmtx.length < 4ull * longMetrics + 2 * shortMetrics) return "its horizontal metrics are cut short";
  const std::uint16_t locFormat = file.u16(head.offset + 50);
  if (locFormat > 1) return "its glyph index has an unknown format";
  const std::uint64_t entry = locFormat == 0 ? 2 : 4;
  // There is one entry more than there are glyphs, because a glyph ends where the next begins; 3
  // glyphs in the short format need 8 bytes.
  if (loca.length < entry * (glyphs + 1ull)) return "its glyph index is cut short";
  std::uint64_t previous = 0;
  for (std::uint64_t i = 0; i <= glyphs; ++i) {
    const std::uint64_t at = loca.offset + i * entry;
    // The short format stores half the offset, so it is doubled.
    const std::uint64_t offset = locFormat == 0 ? 2ull * file.u16(at) : file.u32(at);
    if (offset > glyf.length || offset < previous) return "its glyph index points outside the glyphs";
    // Equal neighbours mean an empty glyph, which is accepted; otherwise there must be room for
    // the 10-byte glyph header.
    if (i > 0 && offset != previous && offset - previous < 10) return "a glyph is shorter than its header";
    previous = offset;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> fontProblem(std::span<const std::uint8_t> bytes) {
  const Bytes file{bytes};
  if (!file.has(0, 12)) return "too short for a font";
  std::uint64_t start = 0;
  std::uint32_t version = file.u32(0);
  // A collection begins with a list of font offsets; the first is followed, and the checks below
  // then run on the font found there.
  if (version == tag("ttcf")) {
    if (!file.has(0, 16) || (file.u32(4) != 0x00010000 && file.u32(4) != 0x00020000) || file.u32(8) == 0)
      return "a font collection with no font";
    start = file.u32(12);
    if (!file.has(start, 12)) return "a font collection whose first font lies outside the file";
    version = file.u32(start);
  }
  if (version != 0x00010000 && version != tag("true") && version != tag("OTTO")) return "no TrueType or OpenType header";
  const std::uint32_t count = file.u16(start + 4);
  if (count == 0) return "a font with no tables";
  if (!file.has(start + 12, 16ull * count)) return "its table directory runs past the end of the file";

  Table cmap, head, hhea, hmtx, maxp, loca, glyf, cff;
  const std::pair<std::uint32_t, Table*> wanted[] = {{tag("cmap"), &cmap}, {tag("head"), &head}, {tag("hhea"), &hhea},
                                                     {tag("hmtx"), &hmtx}, {tag("maxp"), &maxp}, {tag("loca"), &loca},
                                                     {tag("glyf"), &glyf}, {tag("CFF "), &cff}};
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t record = start + 12 + 16ull * i;
    const std::uint32_t name = file.u32(record), offset = file.u32(record + 8), length = file.u32(record + 12);
    // The offset counts from the start of the file, also for a font inside a collection.
    if (!file.has(offset, length))
      return "its table " + tagText(name) + " lies outside the file (bytes " + std::to_string(offset) + " to " +
             std::to_string(std::uint64_t(offset) + length) + " of " + std::to_string(bytes.size()) + ")";
    // When a tag is listed twice, the first record counts.
    for (auto& [wantedName, table] : wanted)
      if (name == wantedName && !table->present) *table = {offset, length, true};
  }
  // hmtx has a minimum of 0 here because its real size depends on counts in hhea and maxp, which
  // glyphsProblem reads.
  const std::pair<const Table*, std::pair<const char*, std::uint32_t>> sizes[] = {
      {&cmap, {"cmap", 4}}, {&head, {"head", 54}}, {&hhea, {"hhea", 36}}, {&hmtx, {"hmtx", 0}}, {&maxp, {"maxp", 6}}};
  for (const auto& [table, need] : sizes) {
    if (!table->present) return std::string("it has no '") + need.first + "' table";
    if (table->length < need.second) return std::string("its '") + need.first + "' table is cut short";
  }
  // The atlas reads CFF outlines without regard to the table's size.
  if (!(glyf.present && loca.present))
    return cff.present ? "its outlines are CFF; use a TrueType font" : "it has no glyph outlines ('glyf' and 'loca')";
  if (auto problem = cmapProblem(file, cmap)) return problem;
  return glyphsProblem(file, head, maxp, hhea, hmtx, loca, glyf);
}

// bytes can hold data even after a failed read or check, so only an empty result means it holds a
// usable font.
std::optional<std::string> readFont(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return "cannot be read: " + ec.message();
  if (!std::filesystem::is_regular_file(status)) return "is not a regular file";
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return "cannot be read: " + ec.message();
  // Tested before the resize, so an oversized file is refused without allocating memory for it.
  if (size > kMaxFontBytes) return "is larger than 64 MiB";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string("cannot be read: ") + std::strerror(errno);
  bytes.resize(std::size_t(size));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (std::size_t(in.gcount()) != bytes.size()) return "cannot be read to its end";
  return fontProblem(bytes);
}

}  // namespace engine
