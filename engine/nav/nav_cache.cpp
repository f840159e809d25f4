// The mesh cache file and the hashes that guard it. A file is used only when it is whole (its
// checksum), made from the same input (its fingerprint) and every tile is laid out as Detour
// expects for its size; anything else reads as damaged or stale and the mesh is built afresh.
#include <DetourCommon.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/nav/nav_internal.h"

namespace engine::nav_internal {

namespace {

// Compared and written as eight raw bytes: the array has no terminating null, so sizeof(magic) is
// exactly what goes into the file.
constexpr char magic[8] = {'V', 'K', 'N', 'A', 'V', 'C', '0', '1'};
// 1 GiB. readCache takes the whole file into memory, so the size is held against this limit before
// a byte is read.
constexpr std::uint64_t largestFile = std::uint64_t(1) << 30;
// Raised whenever the pipeline's output for the same input changes.
constexpr std::uint64_t pipelineVersion = 1;

// Copies the value as it lies in memory, so T must be trivially copyable and its width is part of
// the format. Reader::get has to ask for the same types in the same order.
template <class T>
void put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A cursor over bytes it does not own, so the string must outlive it. `at` never passes the end,
// which keeps the unsigned subtraction in get() from wrapping round.
struct Reader {
  const std::string& bytes;
  std::size_t at = 0;
  template <class T>
  bool get(T& value) {
    if (bytes.size() - at < sizeof(T)) return false;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
};

// The size Detour computes for a tile from its header's counts.
bool tileLaidOut(const unsigned char* data, std::size_t size) {
  // Copied out because tile bytes follow one another in the file buffer with no promise of
  // alignment for the header.
  dtMeshHeader h;
  if (size < sizeof(h)) return false;
  std::memcpy(&h, data, sizeof(h));
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
  // Counts are bounded before the sums below: a negative one would turn into a huge unsigned
  // number when multiplied by a sizeof, and 2^24 keeps the products far from overflowing.
  const long long counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount,
                              h.detailVertCount, h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
  for (long long c : counts)
    if (c < 0 || c > (1 << 24)) return false;
  // Detour pads each section to four bytes: 13 becomes 16, and 16 stays 16.
  const auto align = [](long long x) { return (x + 3) & ~3ll; };
  // Detour finds each section by adding up these sizes, so a block shorter than its counts claim
  // would be read past its end. Vertices take three floats (12 bytes), detail triangles four
  // bytes.
  const long long expected = align(sizeof(dtMeshHeader)) + align(12ll * h.vertCount) + align(sizeof(dtPoly) * h.polyCount) +
                             align(sizeof(dtLink) * h.maxLinkCount) + align(sizeof(dtPolyDetail) * h.detailMeshCount) +
                             align(12ll * h.detailVertCount) + align(4ll * h.detailTriCount) +
                             align(sizeof(dtBVNode) * h.bvNodeCount) +
                             align(sizeof(dtOffMeshConnection) * h.offMeshConCount);
  return expected == (long long)size;
}

}  // namespace

// Passing one result as the next seed gives the same hash as the joined bytes, so boundaries
// between pieces leave no trace. Zero bytes return the seed unchanged; the multiplication wraps
// modulo 2^64 by design.
std::uint64_t hashBytes(const void* bytes, std::size_t size, std::uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::uint64_t h = seed;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::uint64_t fingerprint(const BuildInput& input) {
  std::uint64_t h = hashBytes(&pipelineVersion, sizeof(pipelineVersion));
  const auto add = [&h](const auto& value) { h = hashBytes(&value, sizeof(value), h); };
  const auto addAll = [&h](const auto& values) { h = hashBytes(values.data(), values.size() * sizeof(values[0]), h); };
  const NavBuildSettings& s = input.settings;
  // Values go in one by one because hashing a whole struct would take in any padding bytes, which
  // may differ between equal inputs.
  for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight}) add(f);
  add(s.tileSize);
  add(input.meshes.size());
  for (const Mesh& m : input.meshes) {
    add(m.area);
    // Marks where the vertices end and the indices begin, since the hash itself sees one run of
    // bytes.
    add(m.vertices.size());
    addAll(m.vertices);
    addAll(m.triangles);
  }
  add(input.grids.size());
  for (const Grid& g : input.grids) {
    add(g.area);
    for (float f : {g.origin[0], g.origin[1], g.origin[2], g.stepX, g.stepZ}) add(f);
    add(g.resolution);
    addAll(g.heights);
  }
  add(input.volumes.size());
  for (const Volume& v : input.volumes) {
    add(v.top);
    add(v.footprint.size());
    addAll(v.footprint);
  }
  return h;
}

// Order in the file: magic, Detour version, fingerprint, mesh parameters, tile count, size and
// bytes of each tile, checksum. readCache parses exactly this, so a change here needs the same
// change there.
bool writeCache(const std::string& path, std::uint64_t fp, const dtNavMeshParams& params,
                const std::vector<TileData>& tiles, std::string& error) {
  std::string out(magic, sizeof(magic));
  put(out, std::uint32_t(DT_NAVMESH_VERSION));
  put(out, fp);
  put(out, params);
  // Counts what the loop below writes: of 9 tiles with 2 empty, 7 are stored. A mismatch would
  // make the reader run short or find trailing bytes.
  std::uint32_t count = 0;
  for (const TileData& t : tiles) count += t.data ? 1 : 0;
  put(out, count);
  for (const TileData& t : tiles) {
    if (!t.data) continue;
    put(out, std::uint32_t(t.size));
    out.append(reinterpret_cast<const char*>(t.data), std::size_t(t.size));
  }
  // The hash is computed before put() appends it, so it covers everything except itself.
  put(out, hashBytes(out.data(), out.size()));

  // Written aside and renamed into place: a reader never sees half a file, and two games that
  // store the same seed at once do not write into one file.
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error is ignored: if the directory is really lacking, opening the file fails and is
  // reported below.
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string temporary = path + ".part-" + std::to_string(::getpid());
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    // Catches a failed open as well as a failed write, since the stream keeps its fail state. The
    // flush must come before the rename, or a full disk could put a short file in place.
    if (!file.flush()) {
      error = "cannot write " + temporary;
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    error = "cannot move " + temporary + " into place: " + ec.message();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

// Use `out` only when this returns true: a failure midway leaves its parameters and some tiles
// filled in.
bool readCache(const std::string& path, std::uint64_t fp, CachedMesh& out, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    error = "no cached mesh";
    return false;
  }
  if (size > largestFile) {
    error = "the cached mesh is too large to be one";
    return false;
  }
  std::string bytes;
  {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and ends as "too short".
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  const auto damaged = [&](const char* why) {
    error = std::string("the cached mesh is damaged (") + why + ")";
    return false;
  };
  std::uint64_t checksum = 0;
  // 8 + 8 = 16 bytes at least, so the checksum can be cut off below and the magic still compared.
  if (bytes.size() < sizeof(magic) + sizeof(checksum)) return damaged("too short");
  std::memcpy(&checksum, bytes.data() + bytes.size() - sizeof(checksum), sizeof(checksum));
  bytes.resize(bytes.size() - sizeof(checksum));
  if (hashBytes(bytes.data(), bytes.size()) != checksum) return damaged("checksum");
  if (std::memcmp(bytes.data(), magic, sizeof(magic)) != 0) return damaged("not a mesh file");

  Reader in{bytes, sizeof(magic)};
  std::uint32_t version = 0, count = 0;
  std::uint64_t storedFingerprint = 0;
  if (!in.get(version) || !in.get(storedFingerprint) || !in.get(out.params) || !in.get(count))
    return damaged("header");
  if (version != std::uint32_t(DT_NAVMESH_VERSION) || storedFingerprint != fp) {
    error = "the cached mesh is out of date";
    return false;
  }
  if (count > std::uint32_t(out.params.maxTiles)) return damaged("tile count");
  out.tiles.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t tileSize = 0;
    // The size is read first, then held against the bytes left after it.
    if (!in.get(tileSize) || bytes.size() - in.at < tileSize) return damaged("truncated tile");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + in.at);
    if (!tileLaidOut(data, tileSize)) return damaged("tile layout");
    TileData tile;
    // Tile memory has to come from Detour's allocator, as TileData requires. The copy is also
    // aligned, so its header can be read in place below.
    tile.data = static_cast<unsigned char*>(dtAlloc(tileSize, DT_ALLOC_PERM));
    if (!tile.data) return damaged("out of memory");
    std::memcpy(tile.data, data, tileSize);
    tile.size = int(tileSize);
    tile.polygons = reinterpret_cast<const dtMeshHeader*>(tile.data)->polyCount;
    in.at += tileSize;
    out.tiles.push_back(std::move(tile));
  }
  if (in.at != bytes.size()) return damaged("trailing bytes");
  return true;
}

}  // namespace engine::nav_internal
