// Font check: whether a file is a TrueType or OpenType font the widget atlas can read without
// running off its end. The atlas's glyph reader trusts the file, so a text file or a font cut short
// would crash it; a font that fails here is replaced by the built-in one.
//
// What is checked: an sfnt header (or a collection's first font), a table directory that fits in
// the file, every table it lists lying inside the file, and the tables the glyph reader needs with
// the sizes it reads: cmap (the Unicode subtable it picks inside it, of a format it reads), head,
// hhea, hmtx (a metric for every glyph), maxp, glyf and loca (every glyph's offset inside glyf).
// CFF outlines are refused: the reader ignores that table's size. Glyph outlines themselves are
// not parsed, so this catches damaged and foreign files, not every crafted one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

inline constexpr std::size_t kMaxFontBytes = std::size_t(64) << 20;

// Why these bytes are no usable font, or nothing when they are.
std::optional<std::string> fontProblem(std::span<const std::uint8_t> bytes);

// Reads a font file (a regular file of at most kMaxFontBytes) into `bytes` and checks it.
std::optional<std::string> readFont(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace engine
