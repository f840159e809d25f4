// Internals of engine/nav shared by the mesh build and the service. Only engine/nav includes the
// Recast/Detour headers.
#pragma once

#include <DetourNavMesh.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/nav/navigation.h"

namespace engine::nav_internal {

struct Source {
  std::vector<float> vertices;  // x, y, z
  std::vector<int> triangles;   // three indices each
  unsigned char area = 0;
};

struct NavMeshDeleter {
  void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// One tile over the bounds of every source; null with `error` set when nothing walkable comes out.
NavMeshPtr buildNavMesh(const std::vector<Source>& sources, const NavBuildSettings& settings, std::string& error);

// Every walkable polygon carries this flag; the query filters include it.
inline constexpr unsigned short walkableFlag = 1;

}  // namespace engine::nav_internal
