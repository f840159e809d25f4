// An item purchase killed before each step that changes a file: the next start must find the
// coins and the item both paid for, or neither; never the coins gone without the item.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "game/garage/car_selection.h"
#include "game/state/process_values.h"
#include "tests/engine/prefs/kill_steps.h"
#include "tests/engine/prefs/prefs_test_support.h"
#include "tests/engine/prefs/small_disk.h"

// Each fork copies the parent's touched memory; keep AddressSanitizer's quarantine small.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using engine::test::runKilledAtStep;
using engine::test::StepRun;
using engine::test::TempDir;

constexpr int kMostSteps = 2000;  // far more than a purchase takes; ends a run that never finishes

// What the player has before the purchase: 500 coins, the free items, blue not owned.
void savedBefore(const fs::path& file) {
  auto store = engine::PrefStore::open(file);
  store->setInt("coins", 500);
  store->setString("red0Purchased", "true");
}

// The garage's controller with only what a purchase reads, on the store in `file`: blue selected
// on car 0 at 500 coins, then bought.
void buyBlue(const fs::path& file) {
  resetProcessWideValues();
  engine::Engine engine;
  engine.addService(std::make_unique<engine::PrefsService>(engine::PrefStore::open(file)));
  engine::GameObject* garage = engine::GameObject::create("Garage");
  garage->setActive(false);
  auto* c = garage->addComponent<car_selection>();
  c->priceText = engine::GameObject::create("Price")->addComponent<engine::Text>();
  garage->setActive(true);
  c->colorSelectionFtn("blue,500");
  c->buybtnftn();
}

TEST(PurchaseKills, EveryStepOfAPurchaseLeavesBothTheCoinsAndTheItemOrNeither) {
  engine::test::LogCapture quiet;
  engine::test::ScratchInMemory scratch;  // the syncs of a real disk would make each run slow
  TempDir golden;
  savedBefore(golden / "prefs.db");
  int kills = 0, paid = 0;
  for (int step = 1; step <= kMostSteps; ++step) {
    SCOPED_TRACE("kill before step " + std::to_string(step));
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    fs::copy_file(golden / "prefs.db", file);
    // The engine is never torn down: a kill would not let it flush either.
    const StepRun run = runKilledAtStep([&] { buyBlue(file); }, step);
    ASSERT_NE(run, StepRun::Failed);

    auto store = engine::PrefStore::open(file);
    const int coins = store->getInt("coins");
    const bool owned = store->getString("blue0Purchased") == "true";
    ASSERT_TRUE((coins == 500 && !owned) || (coins == 0 && owned)) << coins << " coins, blue owned: " << owned;
    if (run == StepRun::Finished) {
      EXPECT_TRUE(owned) << "a finished purchase is stored";
      break;
    }
    ++kills;
    paid += owned;
  }
  EXPECT_GT(kills, 0);
  std::cout << "[ purchase kills ] " << kills << " kills, one before each step; " << paid
            << " left the purchase stored, the others the coins untouched\n";
}

}  // namespace
}  // namespace game::testing
