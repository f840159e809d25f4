// car_selection: the garage's controller. It shows the ten cars one at a time (`COUNT` is the car on
// show, kept for the race scenes), sells cars for coins (car 1 costs 4000 … car 9 35000), runs the
// paint and parts shop (35 items owned per car, each item button passing "name,price"), paints the
// car on show with its stored choices, and pays the free coins of the reward buttons (50 at once,
// then a 10 s rest; the video button rests 15 s).
//
// Its parts live in their own files, each on these members: browsing and car purchase here, the
// shop in garage_shop.cpp, the coin rewards in garage_rewards.cpp; the appearance rules it shares
// with the race are in appearance.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/garage/appearance.h"
#include "game/state/process_values.h"

namespace engine {
class Button;
class EventSystem;
class GameObject;
class Image;
class Material;
class Text;
class Texture;
}  // namespace engine

namespace game {

namespace shop {
enum class Category;
}

class car_selection : public engine::Behaviour {
  VELKARO_COMPONENT(car_selection)
public:
  car_selection() = default;
  car_selection(const car_selection&) = default;

  using Objects = std::vector<engine::Ref<engine::GameObject>>;
  using Frames = std::vector<engine::Ref<engine::Image>>;
  using Picture = std::shared_ptr<engine::Texture>;
  using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

  // Process-wide values.
  VELKARO_PROCESS_VALUE(car_selection, int, COUNT, 0);  // selected car, 0 to 9; not saved

  // Browsing and car purchase.
  Objects CARS;        // the ten garage car entries; only the car on show is active
  Objects carspecs;    // the ten cars' figure panels
  Objects buybuttons;  // nine: entry k buys car k + 1
  engine::Ref<engine::GameObject> raced, upgradebtn, carModifPanel, ModifPanel, buybtn, Panels_coins_not_enough;
  engine::Ref<engine::Text> Score;  // the balance, "1200 $ "
  bool insufficientPanelActive = false;
  engine::Ref<engine::EventSystem> currentBtn;  // asked for the widget pressed last

  static int carPrice(int car);  // in coins; 0 for car 0, which is always owned

  void next_car();
  void back_car();
  void RefreshStats();
  void buybutton(int k);
  void not_enough_coins();
  void noInsufficientPanel();
  void YesInsufficientPanel();
  void backBtnClick();

  // The shop.
  engine::Ref<engine::Text> priceText;  // "$500" for an item for sale, else empty
  std::string selectedObjectName, priceSubstring, price1, score1;
  int updatedCash = 0;
  Frames colorbarImage, wheelBarImage, windowBarImage, spoilerBarImage, decalBarImage;
  // Each item's button background, and the pictures it shows when owned and when for sale.
  engine::Ref<engine::Image> redclrbg, greenclrbg, blueclrbg, blackclrbg, orangeclrbg, pinkclrbg, purpleclrbg,
      yellowclrbg, greyclrbg, cyanclrnbg;
  Picture redclrFree, greenclrFree, blueclrFree, blackclrFree, orangeclrFree, pinkclrFree, purpleclrFree,
      yellowclrFree, greyclrFree, cyanclrFree;
  Picture redclrPurchase, greenclrPurchase, blueclrPurchase, blackclrPurchase, orangeclrPurchase, pinkclrPurchase,
      purplelrPurchase, yellowclrPurchase, greyclrPurchase, cyanclrPurchase;
  engine::Ref<engine::Image> wheel1bg, wheel2bg, wheel3bg, wheel4bg, wheel5bg, wheel6bg, wheel7bg, wheel8bg,
      wheel9bg, wheel10bg;
  Picture wheel1Free, wheel2Free, wheel3Free, wheel4Free, wheel5Free, wheel6Free, wheel7Free, wheel8Free,
      wheel9Free, wheel10Free;
  Picture wheel1Purchase, wheel2Purchase, wheel3Purchase, wheel4Purchase, wheel5Purchase, wheel6Purchase,
      wheel7Purchase, wheel8Purchase, wheel9Purchase, wheel10Purchase;
  engine::Ref<engine::Image> window1bg, window2bg, window3bg, window4bg, window5bg;
  Picture window1Free, window2Free, window3Free, window4Free, window5Free;
  Picture window1Purchase, window2Purchase, window3Purchase, window4Purchase, window5Purchase;
  engine::Ref<engine::Image> spoiler1bg, spoiler2bg, spoiler3bg, spoiler4bg, spoiler5bg;
  Picture spoiler1Free, spoiler2Free, spoiler3Free, spoiler4Free, spoiler5Free;
  Picture spoiler1Purchase, spoiler2Purchase, spoiler3Purchase, spoiler4Purchase, spoiler5Purchase;
  engine::Ref<engine::Image> decal1bg, decal2bg, decal3bg, decal4bg, decal5bg;
  Picture decal1Free, decal2Free, decal3Free, decal4Free, decal5Free;
  Picture decal1Purchase, decal2Purchase, decal3Purchase, decal4Purchase, decal5Purchase;

  void colorClicked();
  void wheelClicked();
  void windowClicked();
  void spoilerClicked();
  void decalClicked();
  void colorSelectionFtn(std::string argument);
  void wheelSelectionftn(std::string argument);
  void windowSelectionftn(std::string argument);
  void spoilerSelectionftn(std::string argument);
  void decalSelectionftn(std::string argument);
  void buybtnftn();
  void resetTextures();
  void barColor(Frames frames);
  void startbarColor(Frames frames);
  void Purchaseftn(std::string colour);
  void callme();

  // The appearance of the car on show.
  MaterialList decalarray_04, decalarray_06, decalarray_12, decalarray_18, decalarray_40, decalarray_60,
      decalarray_23, decalarray_49, decalarray_29, decalarray_54;
  float r = 0, g = 0, b = 0;  // the body colour about to be applied
  engine::Ref<engine::GameObject> MyCar;           // the part last looked up
  std::shared_ptr<engine::Material> currentMat;  // the window material last tinted

  void dressCode();
  void wheeldressCode();
  void windowdressCode();
  void spoilerdressCode();
  void decaldressCode();
  void changeCarColor();
  void changewheels(int style);
  void WindowsColorFtn(int tint);
  void changespoilersFtn(int index);
  void changedecalsFtn(int index);
  void myButtonClickFunction(std::string code);

  // Coin rewards.
  std::vector<engine::Ref<engine::Button>> in_act;  // 0 the instant coins, 1 the video

  void ardo_free();
  void korraREWARDED_free();
  void REWARDEDADD(std::string name);
  void showme();
  void wait_5s();   // rests button 0 for 10 s
  void wait_10s();  // rests button 1 for 15 s

protected:
  void awake() override;
  void onEnable() override;
  void update() override;

private:
  appearance::Applier appearance();
  void dressAll();
  void setActive(const engine::Ref<engine::GameObject>& object, bool active);
  void openTab(shop::Category category);
  void select(shop::Category category, std::string_view argument);
  void markChoice(shop::Category category, const Frames& frames);
  engine::Routine rest(std::size_t button, float seconds);
  void resting(std::size_t button, bool on);
};

}  // namespace game
