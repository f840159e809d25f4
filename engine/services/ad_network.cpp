/*
 * Runs simulated adverts: interstitials and banners sit in maps by handle and the single rewarded
 * video in plain fields, all inside State. A load goes to one loader, whose callback records the
 * outcome and, for interstitials and the rewarded video, calls the listener. Events of showing and
 * closing are posted to the core's queue instead, so they reach the game after the call that
 * caused them has returned. initialize() has to come before loads, and tick() drives the loader.
 */
#include "engine/services/ad_network.h"

#include <map>

#include <spdlog/spdlog.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/services/services_internal.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

constexpr int kBannerSortingOrder = 29000;  // over the game, under a full-screen advert
constexpr const char* kNotInitialised = "not initialised";
constexpr const char* kNoFill = "no fill";

// Idle goes to Loading, then to Loaded, or back to Idle on no fill; showing moves Loaded to Shown.
// The load calls refuse only Loading and Loaded, so a shown ad can be loaded again.
enum class AdStatus { Idle, Loading, Loaded, Shown };

struct InterstitialAd {
  std::string adUnitId;
  InterstitialListener listener;
  AdStatus status = AdStatus::Idle;
};

// The widget stays null until the banner is first visible; afterwards it is kept and switched on
// and off.
struct BannerAd {
  std::string adUnitId;
  BannerSize size = BannerSize::Banner;
  BannerPosition position = BannerPosition::Bottom;
  bool loaded = false;
  bool hidden = false;
  Ref<GameObject> widget;
};

// Width and height for the strip. Banner leaves the switch and gets the 320 x 50 at the end, as
// would a value outside the enum.
Vector2 bannerSize(BannerSize size) {
  switch (size) {
    case BannerSize::MediumRectangle: return {300, 250};
    case BannerSize::IABBanner: return {468, 60};
    case BannerSize::Leaderboard: return {728, 90};
    case BannerSize::SmartBanner: return {1280, 60};
    case BannerSize::Banner: break;
  }
  return {320, 50};
}

// Fractions of the parent, x from the left and y from the bottom: TopRight is {1, 1} and Bottom,
// the fallback, is {0.5, 0}.
Vector2 bannerAnchor(BannerPosition position) {
  switch (position) {
    case BannerPosition::Top: return {0.5f, 1};
    case BannerPosition::TopLeft: return {0, 1};
    case BannerPosition::TopRight: return {1, 1};
    case BannerPosition::BottomLeft: return {0, 0};
    case BannerPosition::BottomRight: return {1, 0};
    case BannerPosition::Center: return {0.5f, 0.5f};
    case BannerPosition::Bottom: break;
  }
  return {0.5f, 0};
}

// Builds a canvas root, a strip anchored and sized for the banner, and a label filling the strip.
// The root is returned because refreshBanner() and destroyBanner() act on the whole widget through
// it.
GameObject* makeBannerWidget(const BannerAd& banner) {
  GameObject* root = GameObject::create("AdBanner");
  root->addComponent<RectTransform>();
  root->addComponent<Canvas>()->sortingOrder = kBannerSortingOrder;
  root->addComponent<CanvasScaler>();
  GameObject* strip = GameObject::create("Strip", root->transform());
  strip->addComponent<RectTransform>()->place(bannerAnchor(banner.position), bannerSize(banner.size));
  strip->addComponent<Image>()->color = Color{0.04f, 0.05f, 0.07f, 0.94f};
  GameObject* text = GameObject::create("Label", strip->transform());
  text->addComponent<RectTransform>()->stretch();
  text->addComponent<Text>("Advert")->fontSize = 20;
  // A scene load leaves the banner up, so it has to be removed through destroyBanner().
  dontDestroyOnLoad(root);
  return root;
}

// Calling an empty std::function throws, so this check is what lets a listener leave handlers
// unset.
template <class F, class... A>
void raise(const F& handler, A&&... args) {
  if (handler) handler(std::forward<A>(args)...);
}

}  // namespace

// The state the public methods share. Callbacks given to the loader and the queue point back at
// this object, so it must outlive the ones still pending.
struct AdNetwork::State {
  explicit State(ServicesCore& c)
      : core(c), loader(c.queue, c.settings.ads, c.settings.loadDelaySeconds, 0x5eed0001u, c.settings.adsEnabled) {}

  ServicesCore& core;
  Loader loader;
  bool initialized = false;
  std::string appId;
  // Interstitials and banners draw from one counter, so a handle from one kind does not match an
  // ad of the other. Starting at 1 keeps 0 free for no ad.
  AdHandle nextHandle = 1;
  std::map<AdHandle, InterstitialAd> interstitials;
  std::map<AdHandle, BannerAd> banners;

  RewardedVideoListener rewardedListener;
  std::string rewardedUnitId;
  AdStatus rewardedStatus = AdStatus::Idle;

  // Copies the handler out first: the game's handler may destroy or replace the ad.
  template <auto Member, class... A>
  void raiseInterstitial(AdHandle h, A&&... args) {
    // Looked up at delivery, not at posting: an ad destroyed in between has no entry and its event
    // is dropped.
    auto it = interstitials.find(h);
    if (it == interstitials.end()) return;
    auto handler = it->second.listener.*Member;
    raise(handler, std::forward<A>(args)...);
  }
  // Takes the arguments by value, because the lambda runs after the caller's locals are gone.
  template <auto Member, class... A>
  void postInterstitial(AdHandle h, A... args) {
    core.queue.post([this, h, args...] { raiseInterstitial<Member>(h, args...); });
  }
  // The handler is read when the event runs, so a listener replaced after posting gets the event
  // in place of the old one. It is copied so that it may replace the listener while it is running.
  template <auto Member, class... A>
  void postRewarded(A... args) {
    core.queue.post([this, args...] {
      auto handler = rewardedListener.*Member;
      raise(handler, args...);
    });
  }
  // Brings the widget in line with the two flags. It is built on the first visible refresh, so a
  // banner hidden before its load ends has none until showBanner().
  void refreshBanner(BannerAd& b) {
    const bool visible = b.loaded && !b.hidden;
    GameObject* widget = b.widget.get();
    if (visible && !widget) b.widget = widget = makeBannerWidget(b);
    if (widget) widget->setActive(visible);
  }
};

AdNetwork::AdNetwork(ServicesCore& core) : state_(std::make_unique<State>(core)) {}
AdNetwork::~AdNetwork() = default;

void AdNetwork::initialize(std::string appId) {
  if (state_->initialized) return;
  state_->initialized = true;
  state_->appId = std::move(appId);
  spdlog::info("ad network: initialised with app id {}", state_->appId);
}

bool AdNetwork::initialized() const { return state_->initialized; }
const std::string& AdNetwork::appId() const { return state_->appId; }

AdHandle AdNetwork::createInterstitial(std::string adUnitId, InterstitialListener listener) {
  const AdHandle h = state_->nextHandle++;
  state_->interstitials[h] = {std::move(adUnitId), std::move(listener), AdStatus::Idle};
  return h;
}

void AdNetwork::load(AdHandle h) {
  State& s = *state_;
  auto it = s.interstitials.find(h);
  // Asking again while loading or loaded does nothing and raises no event.
  if (it == s.interstitials.end() || it->second.status == AdStatus::Loading ||
      it->second.status == AdStatus::Loaded)
    return;
  if (!s.initialized) {
    // The status is not moved to Loading here, so load() can be tried again once initialize() has
    // run.
    s.postInterstitial<&InterstitialListener::failedToLoad>(h, std::string(kNotInitialised));
    return;
  }
  it->second.status = AdStatus::Loading;
  s.loader.request([&s, h](bool filled) {
    // The handle is captured rather than the iterator, which destroy() would leave dangling during
    // the load.
    auto ad = s.interstitials.find(h);
    if (ad == s.interstitials.end()) return;
    // Set before the handler is called, so show() already works inside loaded, and load() can be
    // called again inside failedToLoad.
    ad->second.status = filled ? AdStatus::Loaded : AdStatus::Idle;
    if (filled)
      s.raiseInterstitial<&InterstitialListener::loaded>(h);
    else
      s.raiseInterstitial<&InterstitialListener::failedToLoad>(h, std::string(kNoFill));
  });
}

bool AdNetwork::isLoaded(AdHandle h) const {
  auto it = state_->interstitials.find(h);
  return it != state_->interstitials.end() && it->second.status == AdStatus::Loaded;
}

bool AdNetwork::show(AdHandle h) {
  State& s = *state_;
  if (!isLoaded(h)) return false;
  OverlayContent content{"Advert", "Interstitial advert\n" + s.interstitials[h].adUnitId, 0};
  // A refused overlay returns before the status changes, so the ad stays Loaded and can be shown
  // later. The finished flag is ignored: an interstitial raises closed either way.
  if (!s.core.openOverlay(content, [&s, h](bool) { s.postInterstitial<&InterstitialListener::closed>(h); }))
    return false;
  s.interstitials[h].status = AdStatus::Shown;
  s.postInterstitial<&InterstitialListener::opened>(h);
  return true;
}

void AdNetwork::destroy(AdHandle h) { state_->interstitials.erase(h); }

AdHandle AdNetwork::createBanner(std::string adUnitId, BannerSize size, BannerPosition position) {
  State& s = *state_;
  const AdHandle h = s.nextHandle++;
  s.banners[h] = {std::move(adUnitId), size, position, false, false, {}};
  // Without initialize() no load is requested, so loaded stays false and the banner stays off
  // screen.
  if (!s.initialized) return h;
  s.loader.request([&s, h](bool filled) {
    auto b = s.banners.find(h);
    if (b == s.banners.end()) return;
    b->second.loaded = filled;
    s.refreshBanner(b->second);
  });
  return h;
}

void AdNetwork::showBanner(AdHandle h) {
  if (auto it = state_->banners.find(h); it != state_->banners.end()) {
    it->second.hidden = false;
    state_->refreshBanner(it->second);
  }
}

void AdNetwork::hideBanner(AdHandle h) {
  if (auto it = state_->banners.find(h); it != state_->banners.end()) {
    it->second.hidden = true;
    state_->refreshBanner(it->second);
  }
}

bool AdNetwork::bannerVisible(AdHandle h) const {
  auto it = state_->banners.find(h);
  return it != state_->banners.end() && it->second.loaded && !it->second.hidden;
}

void AdNetwork::destroyBanner(AdHandle h) {
  auto it = state_->banners.find(h);
  if (it == state_->banners.end()) return;
  // The widget is a scene object of its own, which erasing the map entry would leave behind.
  engine::destroy(it->second.widget.get());
  state_->banners.erase(it);
}

void AdNetwork::setRewardedVideoListener(RewardedVideoListener listener) {
  state_->rewardedListener = std::move(listener);
}

void AdNetwork::loadRewardedVideo(std::string adUnitId) {
  State& s = *state_;
  if (s.rewardedStatus == AdStatus::Loading || s.rewardedStatus == AdStatus::Loaded) return;
  s.rewardedUnitId = std::move(adUnitId);
  if (!s.initialized) {
    s.postRewarded<&RewardedVideoListener::failedToLoad>(std::string(kNotInitialised));
    return;
  }
  s.rewardedStatus = AdStatus::Loading;
  s.loader.request([&s](bool filled) {
    s.rewardedStatus = filled ? AdStatus::Loaded : AdStatus::Idle;
    // Copied so that a handler can call setRewardedVideoListener() without destroying the function
    // that is running.
    auto listener = s.rewardedListener;
    if (filled)
      raise(listener.loaded);
    else
      raise(listener.failedToLoad, std::string(kNoFill));
  });
}

bool AdNetwork::isRewardedVideoLoaded() const { return state_->rewardedStatus == AdStatus::Loaded; }

bool AdNetwork::showRewardedVideo() {
  State& s = *state_;
  if (!isRewardedVideoLoaded()) return false;
  const OverlayContent content{"Advert", "Rewarded video", s.core.settings.videoSeconds};
  // Runs when the overlay closes. The reward is read at that moment and copied into the event, and
  // it is posted ahead of closed; an unfinished video posts closed alone.
  auto closed = [this, &s](bool finished) {
    if (finished) s.postRewarded<&RewardedVideoListener::rewarded>(rewardedVideoReward);
    s.postRewarded<&RewardedVideoListener::closed>();
  };
  if (!s.core.openOverlay(content, closed)) return false;
  s.rewardedStatus = AdStatus::Shown;
  s.postRewarded<&RewardedVideoListener::opened>();
  s.postRewarded<&RewardedVideoListener::started>();
  return true;
}

void AdNetwork::scriptLoad(bool filled) { state_->loader.script(filled); }

void AdNetwork::tick() { state_->loader.tick(); }

}  // namespace engine
