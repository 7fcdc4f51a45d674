// The house advert's screen controls: built once, switched on and off.
#include "platform/ads/house_ad_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"

namespace fw {

namespace {

// Over every canvas of the game's scenes.
constexpr int kSortingOrder = 30000;
// On a screen 1440 px wide one unit covers 2 px, so the unit sizes given in Build hold at any
// resolution.
constexpr float kUnitsWide = 720;
constexpr Color kShade{0.05f, 0.06f, 0.09f, 0.96f};
constexpr Color kPanel{0.98f, 0.97f, 0.94f, 1};
constexpr Color kAccent{0.95f, 0.47f, 0.16f, 1};
constexpr Color kInk{0.16f, 0.17f, 0.22f, 1};
constexpr Color kMuted{0.48f, 0.5f, 0.56f, 1};
constexpr Color kBadge{1.0f, 0.8f, 0.2f, 1};

// A click on a part of the house advert: a pointer down and then up on it.
class AdControl final : public Component {
  FW_COMPONENT(AdControl)
 public:
  std::function<void()> onClick;
  void OnPointerDown(const PointerEvent&) override { pressed_ = true; }
  void OnPointerUp(const PointerEvent&) override {
    // The press is taken and cleared before onClick runs, because the action may hide this very
    // control. An up without a down on the same control does nothing.
    bool click = pressed_;
    pressed_ = false;
    if (click && onClick) onClick();
  }
  // A press held while the control is switched off must not become a click when it is shown again.
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

// Anchors are fractions of the parent, and `size` is added to the span between them. With equal
// anchors it is the size itself; with anchors 0 to 1, a size of 0 fills the parent.
RectTransform& Place(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                     Vec2 size) {
  auto* rt = o.AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return *rt;
}

// Presses are off by default, so the panel, the artwork and the badge let a press through to the
// banner or card behind them.
Image& Fill(GameObject& o, Color color, float cornerRadius = 0, bool takesPresses = false) {
  auto* img = o.AddComponent<Image>();
  img->color = color;
  img->cornerRadius = cornerRadius;
  img->raycastTarget = takesPresses;
  return *img;
}

Text& Label(GameObject& o, std::string text, int size, Color color, bool bold,
            TextAlign alignment = TextAlign::Center) {
  auto* t = o.AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->color = color;
  t->bold = bold;
  t->alignment = alignment;
  return *t;
}

// ShowCard calls this on every tick, while the countdown's text changes about once a second.
void SetText(Text& t, std::string_view text) {
  if (t.text != text) t.text = std::string(text);  // no allocation while it stands still
}

const char* BodyOf(AdUnitType type) {
  switch (type) {
    case AdUnitType::Rewarded:
      return "Watch to the end to earn your reward.";
    case AdUnitType::AppOpen:
      return "Welcome back! One more flip?";
    default:
      return "Flip, land and unlock every figure. Free to play!";
  }
}

}  // namespace

// All three actions must be set: the controls call them without a check, and an empty
// std::function throws.
HouseAdView::HouseAdView(Engine& engine, Actions actions)
    : engine_(engine), actions_(std::move(actions)) {}

// Modal input belongs to the whole engine, so it is released here if the card is still up;
// otherwise input would stay bound to the advert's root.
HouseAdView::~HouseAdView() {
  if (card_ && card_->activeSelf()) engine_.input().SetModal(nullptr);
}

// The division is cut to whole pixels before the margin is added: 1080 px gives 168.75, then 168,
// then 193.
int HouseAdView::BannerHeight(int screenWidth) {
  return static_cast<int>(static_cast<float>(screenWidth) / 6.4f) + 25;
}

// Showing anything goes through here, so the part handles are valid afterwards. A rebuilt root
// starts with every part switched off and is sized before its first use.
GameObject& HouseAdView::Root() {
  if (!root_ || root_->destroyed()) Build();
  FitToScreen();
  return *root_;
}

// Creates the whole tree and leaves the banner, card and close button inactive. The show methods
// then only switch parts and change texts, anchors and colours.
void HouseAdView::Build() {
  GameObject& root = engine_.CreateObject("AdNetwork");
  engine_.DontDestroyOnLoad(root);
  root.AddComponent<Canvas>()->sortingOrder = kSortingOrder;
  root_ = &root;
  auto child = [&](const char* name, GameObject& parent) -> GameObject& {
    return engine_.CreateObject(name, &parent.transform());
  };
  auto clickable = [&](GameObject& o, std::function<void()> action) {
    o.AddComponent<AdControl>()->onClick = std::move(action);
  };

  // Drawn in child order: the card covers the banner, the close button the card.
  GameObject& banner = child("AdBanner", root);
  // The height stays 0 here: FitToScreen sets it from the screen's size, and ShowBanner moves the
  // strip to the top or bottom edge.
  Place(banner, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0});
  Fill(banner, Color::black(), 0, true);
  clickable(banner, [this] { actions_.clickBanner(); });
  GameObject& badge = child("AdBadge", banner);
  Place(badge, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 0}, {60, 38});
  Fill(badge, kBadge, 8);
  Label(child("AdBadgeLabel", badge), "Ad", 24, kInk, true);
  GameObject& line = child("AdBannerText", banner);
  // The left edge lies at 100 units, past the badge that ends at 80. The width is 720 - 120 = 600,
  // which leaves 20 units free on the right.
  Place(line, {0, 0}, {1, 1}, {0, 0.5f}, {100, 0}, {-120, 0});
  Label(line, "Fennwick Flip: new figures in the shop!", 28, Color::white(), true, TextAlign::Left);
  banner.SetActive(false);
  banner_ = &banner;

  GameObject& card = child("AdCard", root);
  Place(card, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The shade fills the screen and takes presses, so a click beside the panel counts as a click on
  // the advert too.
  Fill(card, kShade, 0, true);
  clickable(card, [this] { actions_.clickCard(); });
  GameObject& panel = child("AdPanel", card);
  Place(panel, {0.09f, 0.24f}, {0.91f, 0.76f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Fill(panel, kPanel, 28).shadow = 8;
  GameObject& tag = child("AdTag", panel);
  Place(tag, {0, 1}, {1, 1}, {0.5f, 1}, {0, -28}, {-48, 44});
  Label(tag, "ADVERTISEMENT", 26, kMuted, true);
  GameObject& art = child("AdArt", panel);
  Place(art, {0.1f, 0.5f}, {0.9f, 0.82f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Fill(art, kAccent, 24);
  GameObject& title = child("AdTitle", art);
  title_ = &Label(title, "Fennwick Flip", 60, Color::white(), true);
  GameObject& body = child("AdBody", panel);
  Place(body, {0.08f, 0.24f}, {0.92f, 0.46f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  body_ = &Label(body, "", 30, kInk, false);
  GameObject& count = child("AdCountdown", panel);
  Place(count, {0.08f, 0.04f}, {0.92f, 0.2f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  countdown_ = &Label(count, "", 34, kAccent, true);
  card.SetActive(false);
  card_ = &card;

  // The button hangs on the root and not on the card, so hiding the card does not hide it;
  // HideCard switches off both.
  GameObject& close = child("AdCloseButton", root);
  Place(close, {1, 1}, {1, 1}, {1, 1}, {-28, -28}, {96, 96});
  // A corner radius of 48 is half of the 96-unit side, which makes the button round.
  Fill(close, kPanel, 48, true).shadow = 4;
  clickable(close, [this] { actions_.close(); });
  Label(child("AdCloseLabel", close), "X", 44, kInk, true);
  close.SetActive(false);
  closeButton_ = &close;
}

void HouseAdView::FitToScreen() {
  if (!root_ || root_->destroyed()) return;
  const EngineConfig& c = engine_.config();
  // 720 units across at any window size, so the advert scales with the screen's width.
  float width = static_cast<float>(std::max(c.screenWidth, 1));
  // Keeps the canvas in the screen's proportions: 1080 x 1920 px gives 720 * 1920 / 1080 = 1280
  // units. The width is at least 1, so this never divides by zero.
  float unitsHigh = kUnitsWide * static_cast<float>(c.screenHeight) / width;
  root_->GetComponent<Canvas>()->referenceResolution = {kUnitsWide, unitsHigh};
  auto* rt = banner_->GetComponent<RectTransform>();
  // Turns the strip's pixels into canvas units: on 1080 px, 193 * 720 / 1080 is about 128.7 units.
  rt->sizeDelta.y = static_cast<float>(BannerHeight(c.screenWidth)) * kUnitsWide / width;
}

// May be called again and again for the same advert: the network does so on each tick to move the
// countdown, and what already stands is left alone.
void HouseAdView::ShowCard(AdUnitType type, double elapsed, double duration, bool closable) {
  GameObject& root = Root();
  // Rounds up, so 4.2 s left reads 5. The small subtraction keeps a remainder such as 3.0000001
  // from reading 4. At or past the end the result is 0 or less, which picks the closing text.
  int left = static_cast<int>(std::ceil(duration - elapsed - 1e-6));
  std::string count;
  if (type == AdUnitType::Rewarded)
    count = left > 0 ? fmt::format("Reward in {} s", left) : "Reward earned! Close to collect.";
  else
    count = left > 0 ? fmt::format("Advert ends in {} s", left) : "Thanks for watching!";
  SetText(*body_, BodyOf(type));
  SetText(*countdown_, count);
  // Input is taken once, as the card appears. The modal object is the root, since the close button
  // is the card's sibling and must still get presses.
  if (!card_->activeSelf()) {
    card_->SetActive(true);
    engine_.input().SetModal(&root);
  }
  if (closeButton_->activeSelf() != closable) closeButton_->SetActive(closable);
}

// Does not go through Root(), so hiding never builds the controls.
void HouseAdView::HideCard() {
  if (!root_ || root_->destroyed()) return;
  card_->SetActive(false);
  closeButton_->SetActive(false);
  engine_.input().SetModal(nullptr);
}

void HouseAdView::ShowBanner(BannerPosition position, Color background) {
  Root();
  auto* rt = banner_->GetComponent<RectTransform>();
  bool top = position == BannerPosition::TopCenter;
  // Anchors and pivot move together: at 1 the strip hangs down from the top edge, at 0 it stands
  // on the bottom edge. Its height is untouched.
  rt->anchorMin = {0, top ? 1.0f : 0.0f};
  rt->anchorMax = {1, top ? 1.0f : 0.0f};
  rt->pivot = {0.5f, top ? 1.0f : 0.0f};
  banner_->GetComponent<Image>()->color = background;
  if (!banner_->activeSelf()) banner_->SetActive(true);
}

// Only switches the strip off; its colour and place are set again by the next ShowBanner.
void HouseAdView::HideBanner() {
  if (root_ && !root_->destroyed()) banner_->SetActive(false);
}

}  // namespace fw
