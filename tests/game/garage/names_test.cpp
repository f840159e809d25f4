// Every member and operation of the garage's controller, read and called by name through the
// automation runner in the garage scene, as a script sees them.
#include <gtest/gtest.h>

#include "game/garage/shop_items.h"
#include "tests/game/garage/garage_fixture.h"
#include "tests/game/race/printed_kinds.h"

namespace game::testing {
namespace {

using K = Kind;

// One name a script can print, with the kind its printed value must have.
struct GarageMember {
  std::string name;
  Kind kind;
  std::size_t count = 0;  // of a list, 0 for any
};

// Builds the expected names in bare form and adds the class prefix to them in one pass near the
// end.
std::vector<GarageMember> members() {
  std::vector<GarageMember> m = {
      {"COUNT", K::Int},
      {"CARS", K::Paths, 10},
      {"carspecs", K::Paths, 10},
      {"buybuttons", K::Paths, 9},
      {"raced", K::Path},
      {"upgradebtn", K::Path},
      {"carModifPanel", K::Path},
      {"ModifPanel", K::Path},
      {"buybtn", K::Path},
      {"Score", K::Path},
      {"Panels_coins_not_enough", K::Path},
      {"insufficientPanelActive", K::Flag},
      {"currentBtn", K::Path},
      {"priceText", K::Path},
      {"selectedObjectName", K::Text},
      {"priceSubstring", K::Text},
      {"price1", K::Text},
      {"score1", K::Text},
      {"updatedCash", K::Int},
      {"colorbarImage", K::Paths, 10},
      {"wheelBarImage", K::Paths, 10},
      {"windowBarImage", K::Paths, 5},
      {"spoilerBarImage", K::Paths, 5},
      {"decalBarImage", K::Paths, 5},
      {"r", K::Number},
      {"g", K::Number},
      {"b", K::Number},
      {"MyCar", K::Path},
      {"currentMat", K::Text},
      {"in_act", K::Paths, 2},
  };
  // One list per car model, each with six materials: five decals and the plain body, as
  // decalMaterials makes them.
  for (const char* model : {"04", "06", "12", "18", "40", "60", "23", "49", "29", "54"})
    m.push_back({std::string("decalarray_") + model, K::Assets, 6});
  // Each item's background, owned and for-sale pictures, by the naming rule and its two exceptions.
  for (const shop::Item& item : shop::kItems) {
    // Colour items carry "clr" before the suffix and the others do not: blue gives "blueclrbg",
    // "blueclrFree" and "blueclrPurchase", while wheel1 gives "wheel1bg", "wheel1Free" and
    // "wheel1Purchase". The odd spellings for cyan and purple are the names scripts must use, so
    // they have to stay as they are.
    const std::string n(item.name);
    const bool colour = item.category == shop::Category::Colour;
    m.push_back({n == "cyan" ? "cyanclrnbg" : n + (colour ? "clrbg" : "bg"), K::Path});
    m.push_back({n + (colour ? "clrFree" : "Free"), K::Asset});
    m.push_back({n == "purple" ? "purplelrPurchase" : n + (colour ? "clrPurchase" : "Purchase"), K::Asset});
  }
  for (GarageMember& each : m) each.name = "car_selection." + each.name;
  // Belongs to another class, so it is added after the loop; before it, the name would get the
  // car_selection prefix as well.
  m.push_back({"RewardedAdsButton.myPlacementId", K::Text});
  return m;
}

TEST(GarageNames, EveryMemberReadsByNameAsItsKind) {
  GarageWorld w;
  w.open();
  const std::vector<GarageMember> list = members();
  // 30 written out, 10 decal lists, three pictures for each of 35 shop items, and the one of the
  // other class. A new shop item raises the 105 by three.
  ASSERT_EQ(list.size(), 30u + 10 + 105 + 1);
  json names = json::array();
  for (const GarageMember& m : list) names.push_back(m.name);
  // Blue chosen and too dear, so the shop's working texts hold something.
  auto lines = w.script({{{"call", "car_selection.colorSelectionFtn"}, {"args", {"blue,500"}}},
                         {{"call", "car_selection.buybtnftn"}, {"args", json::array()}},
                         {{"print", {{"values", names}}}}});
  // Stops here on a script error, because the print step comes last and lines.at(0) would then
  // have nothing to read.
  ASSERT_FALSE(w.error) << w.error->reason;
  const json& values = lines.at(0)["values"];
  for (const GarageMember& m : list) {
    // The dump is cut to 160 characters to keep a failure on a long list readable.
    EXPECT_TRUE(printsAs(values[m.name], m.kind)) << m.name << " printed " << values[m.name].dump().substr(0, 160);
    // Only lists with a stated length are measured; 0 leaves the length open.
    if (m.count) {
      EXPECT_EQ(values[m.name].size(), m.count) << m.name;
    }
  }
  // Three exact values back up the kind checks: an object prints as its full path, an asset as its
  // name, and a list keeps its order, so index 1 of Car_12's materials is decal 2.
  EXPECT_EQ(values["car_selection.Score"], "Canvas/Garage/TopBar/Coins/Score");
  EXPECT_EQ(values["car_selection.blueclrFree"], "blue owned");
  EXPECT_EQ(values["car_selection.decalarray_12"][1], "Car_12 decal 2");
}

TEST(GarageNames, EveryOperationIsCalledByName) {
  GarageWorld w;
  w.open();
  // How a script passes a scene object: by its path, wrapped in an "object" key.
  const json frame = {{"object", "Canvas/Garage/ShopItems/Colours/red/Frame"}};
  // Run in this order in one garage, so each call meets the state the earlier ones left; next_car
  // followed by back_car puts car 0 on show for the rest. Each json value is the whole argument
  // list, which is why barColor and startbarColor have two arrays: the outer holds the arguments,
  // the inner is the one list argument.
  const std::pair<const char*, json> calls[] = {
      {"next_car", json::array()},
      {"back_car", json::array()},
      {"RefreshStats", json::array()},
      {"buybutton", {2}},
      {"not_enough_coins", json::array()},
      {"noInsufficientPanel", json::array()},
      {"YesInsufficientPanel", json::array()},
      {"backBtnClick", json::array()},
      {"colorClicked", json::array()},
      {"wheelClicked", json::array()},
      {"windowClicked", json::array()},
      {"spoilerClicked", json::array()},
      {"decalClicked", json::array()},
      {"colorSelectionFtn", {"green,0"}},
      {"wheelSelectionftn", {"wheel1,0"}},
      {"windowSelectionftn", {"window2,300"}},
      {"spoilerSelectionftn", {"spoiler1,800"}},
      {"decalSelectionftn", {"decal1,600"}},
      {"buybtnftn", json::array()},
      {"resetTextures", json::array()},
      {"barColor", json::array({json::array({frame})})},
      {"startbarColor", json::array({json::array({frame})})},
      {"Purchaseftn", {"red"}},
      {"callme", json::array()},
      {"dressCode", json::array()},
      {"wheeldressCode", json::array()},
      {"windowdressCode", json::array()},
      {"spoilerdressCode", json::array()},
      {"decaldressCode", json::array()},
      {"changeCarColor", json::array()},
      {"changewheels", {3}},
      {"WindowsColorFtn", {1}},
      {"changespoilersFtn", {2}},
      {"changedecalsFtn", {4}},
      {"myButtonClickFunction", {"#515151"}},
      {"ardo_free", json::array()},
      {"korraREWARDED_free", json::array()},
      {"REWARDEDADD", {"reward200"}},
      {"showme", json::array()},
      {"wait_5s", json::array()},
      {"wait_10s", json::array()},
  };
  json script = json::array();
  // Each operation becomes its own step, so the step number in a script error points to the call
  // that failed.
  for (const auto& [op, args] : calls) script.push_back({{"call", std::string("car_selection.") + op}, {"args", args}});
  script.push_back({{"call", "RewardedAdsButton.ShowRewardedVideo"}, {"args", json::array()}});
  script.push_back({{"print", {{"prefs", {"coins", "car0Color", "decal0Name"}},
                               {"values", {"car_selection.COUNT"}}}}});
  auto lines = w.script(script);
  ASSERT_FALSE(w.error) << w.error->step << ": " << w.error->reason;
  const json& out = lines.at(0);
  // The store starts without coins, and the purchases are tried before any coins arrive, so
  // nothing is taken off: 50 + 200 = 250.
  EXPECT_EQ(out["prefs"]["coins"], 250) << "50 free coins and the 200 named";
  // Green is among the items granted at the start, so choosing it is stored without a payment.
  EXPECT_EQ(out["prefs"]["car0Color"], "green");
  EXPECT_EQ(out["values"]["car_selection.COUNT"], 0);
}

}  // namespace
}  // namespace game::testing
