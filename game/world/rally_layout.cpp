/*
 * Turns a track's index into its control points and its finish pose. A track's points are its
 * start pose, the bends listed here and its finish pose, joined by withEnds, so both ends follow
 * the poses if those move. Tracks 0 to 6 finish on the next track's start, which chains them; 7
 * and 8 have finishes of their own. The point table is built on the first request and kept until
 * the program ends.
 */
#include "game/world/rally_layout.h"

#include <vector>

namespace game {

namespace {

// Keeps x, z and the yaw as heading; the pose's height is dropped.
ControlPoint at(const WorldPose& p) { return {p.position.x, p.position.z, p.euler.y}; }

// For track 0 this puts start pose 0 first and start pose 1 last, so middle must leave out both.
std::vector<ControlPoint> withEnds(int track, std::vector<ControlPoint> middle) {
  std::vector<ControlPoint> points{at(kRallyStartPoses[std::size_t(track)])};
  points.insert(points.end(), middle.begin(), middle.end());
  points.push_back(at(rallyFinishPose(track)));
  return points;
}

// Each track's bends, authored on the map; where tracks share a stretch they list the same points
// with the same headings, so the curves coincide.
const std::array<std::vector<ControlPoint>, kRallyTracks>& layouts() {
  static const std::array<std::vector<ControlPoint>, kRallyTracks> all{{
      withEnds(0, {{1364, 770, 180}, {1335, 655}, {1235, 565}, {1085, 548}, {965, 470}, {820, 445}, {690, 372},
                   {560, 305}, {420, 250}, {300, 182}, {205, 215}}),
      withEnds(1, {{122, 470}, {95, 600}, {150, 720}, {105, 850}, {170, 985}, {282, 1068}, {318, 1200}, {410, 1318},
                   {555, 1380}, {700, 1372}, {790, 1298}, {775, 1222}}),
      withEnds(2, {{600, 1172}, {560, 1108}, {600, 1030}, {650, 960}, {560, 925}, {470, 1000}, {380, 960},
                   {330, 860}, {390, 770}, {480, 760}, {560, 830}, {680, 905}, {772, 985}}),
      withEnds(3, {{900, 1330}, {990, 1408}, {1130, 1418}, {1240, 1338}, {1230, 1228}, {1160, 1118},
                   {1120, 980}, {1020, 900}, {880, 880}, {752, 858}, {624, 802, 155.326f}}),
      withEnds(4, {at(kRallyStartPoses[7]), {705, 540, 180}, {790, 495}, {930, 590}, {990, 710}, {1060, 725}, {1110, 660},
                   {1160, 760}, {1260, 730}, {1300, 830}, {1215, 905}, {1262, 1040}, {1330, 1052}}),
      withEnds(5, {at(kRallyStartPoses[0]), {1364, 770, 180}, {1400, 690}, {1455, 760}, {1455, 950}, {1430, 1100},
                   {1385, 1260}, {1300, 1420}, {1150, 1460}, {900, 1455}, {700, 1440}, {600, 1360},
                   {540, 1260}}),
      withEnds(6, {{340, 1140}, {235, 1060}, {205, 930}, {185, 860}, {250, 790}, {210, 690}, {290, 600}, {420, 560}, {490, 630}, {515, 740}, {560, 825},
                   {624, 802, 155.326f}, at(kRallyStartPoses[4])}),
      withEnds(7, {{705, 540, 180}, {640, 470}, {700, 400}, {850, 330}, {1000, 380}, {1080, 470}, {1040, 620},
                   {920, 700}, {820, 740}, {860, 810}, {930, 880}, {900, 960}}),
      withEnds(8, {{1000, 1072}, {1040, 1010}, {1120, 1010}, {1160, 940}, {1240, 955}, {1300, 1000}, {1250, 1080}, {1200, 1110},
                   {1120, 1200}, {1010, 1300}, {1070, 1390}, {1200, 1380}, {1300, 1300}, {1335, 1190}, {1320, 1125}}),
  }};
  return all;
}

}  // namespace

WorldPose rallyTenthMarker() { return {{1262, 0, 1085}, {0, 235, 0}}; }

// For track 3 this is start pose 4. The index is not range-checked.
WorldPose rallyFinishPose(int track) {
  if (track == 7) return kTrack7Finish;
  if (track == 8) return rallyTenthMarker();
  return kRallyStartPoses[std::size_t(track + 1)];
}

// The span views the static table, so it stays valid after the call; track must lie between 0 and
// kRallyTracks - 1.
std::span<const ControlPoint> rallyControlPoints(int track) { return layouts()[std::size_t(track)]; }

}  // namespace game
