// The advert overlay layer.
#include "ads/AdOverlays.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Services.h"
#include "engine/ui/Graphics.h"
#include "foundation/HLog.h"
#include "foundation/MenuManager.h"
#include "foundation/Palette.h"
#include "platform/ads/AdSandbox.h"

namespace ws {
namespace {

// Whether the simulated adverts play themselves out, per services.
struct AutoplaySlot {
  // Starts false, so a full-screen advert waits for the viewer until SetAutoplay(true) is called.
  bool on = false;
};

constexpr Color kCardWhite = Color::Rgb(0xfbfdff);
constexpr Color kInkDark = Color::Rgb(0x1d2b36);
constexpr Color kMuted = Color::Rgb(0x6b7c88);
constexpr Color kCardNight = Color::Rgb(0x1d2b36);   // the native card's face under light text
constexpr Color kMutedLight = Color::Rgb(0xa9bcc8);
constexpr Color kAdYellow = Color::Rgb(0xf6c343);
constexpr Color kAction = Color::Rgb(0x1f8ef1);
constexpr Color kVideoBlue = Color::Rgb(0x16324a);

std::string Header(const std::string& network) { return "Sandbox advert · " + network; }

// The returned image still catches presses. Callers switch raycastTarget off on decorations, so
// that a press on them reaches the button behind.
Image* AddImage(SceneObject* o, Sprite sprite, Color color) {
  auto* image = o->AddComponent<Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  return image;
}

// `anchor` is a fraction of the parent's box, with y running from 0 at the bottom to 1 at the top,
// and `at` is the offset from that point. Every label starts with autoShrink on; a caller that
// wants a fixed text size turns it off on the result, as the native card's body does.
Label* AddLabel(SceneObject* parent, const char* name, const std::string& text, float size, Color color,
                Vec2 anchor, Vec2 boxSize, Vec2 at, TextAlign align = TextAlign::Center, bool bold = false) {
  SceneObject* o = parent->AddChild(name);
  o->SetRectAnchored(anchor, boxSize, at);
  auto* l = o->AddComponent<Label>();
  l->text = text;
  l->fontSize = size;
  l->color = color;
  l->alignment = align;
  l->bold = bold;
  l->autoShrink = true;
  return l;
}

// The small yellow "Ad" badge every advert carries.
void AddBadge(SceneObject* parent, Vec2 anchor, Vec2 at) {
  SceneObject* badge = parent->AddChild("AdBadge");
  badge->SetRectAnchored(anchor, {38, 24}, at);
  AddImage(badge, Sprites::Rounded({38, 24}, 6), kAdYellow)->raycastTarget = false;
  AddLabel(badge, "Text", "Ad", 16, kInkDark, {0.5f, 0.5f}, {38, 24}, {0, 0}, TextAlign::Center, true);
}

// A square app icon: rounded tile with the first letter of the advertised app.
void AddIcon(SceneObject* parent, const std::string& title, float size, Vec2 anchor, Vec2 at) {
  SceneObject* icon = parent->AddChild("Icon");
  icon->SetRectAnchored(anchor, {size, size}, at);
  AddImage(icon, Sprites::Rounded({size, size}, size * 0.22f), palette::kAqua)->raycastTarget = false;
  // An empty title is allowed: substr(0, 1) then gives an empty string, and the tile shows no
  // letter.
  AddLabel(icon, "Letter", title.substr(0, 1), size * 0.55f, palette::kSkyTop, {0.5f, 0.5f}, {size, size}, {0, 0},
           TextAlign::Center, true);
}

const char* KindText(const FullscreenAd& ad) {
  // The format is tested first, so a rewarded advert gets its own text whatever its `video` flag
  // says.
  if (ad.format == AdFormat::Rewarded) return "Rewarded video";
  return ad.video ? "Video interstitial" : "Interstitial";
}

Color ColourOr(const std::string& hex, Color fallback) {
  // The fallback goes in first and the result of FromHex is not checked, so the fallback stands
  // whenever FromHex writes nothing.
  Color c = fallback;
  Color::FromHex(hex, &c);
  return c;
}

// Relative luminance (sRGB), 0 for black to 1 for white.
float Luminance(Color c) {
  // Undoes the sRGB curve per channel before weighting; a channel at 0.5 counts for only about
  // 0.21. The three weights add up to 1, which gives white exactly 1.
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// A real advert opens its advertiser's page when tapped; the sandbox has none, so a tap says so
// on the advert (in `label`) and in the log instead of doing nothing.
void AnswerTaps(Button* button, Label* label, const std::string& what) {
  // The listener holds a Ref and its own copy of `what`, because it runs long after this call
  // returns and the label may have been destroyed by then.
  Ref<Label> said(label);
  button->AddListener([said, what] {
    HLog::D("ADS SANDBOX", what + " tapped: a real advert would open its page");
    if (said) said->SetText("Sandbox advert: no page to open");
  });
}

}  // namespace

void AdOverlays::SetAutoplay(bool on) { Services::Current().Slot<AutoplaySlot>().on = on; }
bool AdOverlays::Autoplay() { return Services::Current().Slot<AutoplaySlot>().on; }

void AdOverlays::Awake() {
  SingletonDontDestroyMonoAuto::Awake();
  // A duplicate leaves before it touches the canvas, the presenter or the back-key hook, so the
  // first instance stays in charge of all three.
  if (IsDuplicate()) return;
  auto* canvas = Object().AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->overrideSorting = true;
  Object().SetRectStretched();
  // From here on the sandbox calls this object's Show and Hide methods. Without a sandbox the
  // layer still exists but is not registered anywhere.
  if (AdSandbox* sandbox = AdSandbox::Current()) sandbox->Core().SetPresenter(this);
  // The hook is static and could be called after this object is gone. The Ref then tests false and
  // the hook returns false, which leaves the key to the dialogs.
  Ref<AdOverlays> self(this);
  MenuManager::BackKeyOverlay() = [self] { return self && self->TakeBackKey(); };
}

void AdOverlays::OnDestroy() {
  // Unregisters only if this object is still the presenter; otherwise it would cut off another one
  // that took its place.
  if (AdSandbox* sandbox = AdSandbox::Current(); sandbox && sandbox->Core().Presenter() == this)
    sandbox->Core().SetPresenter(nullptr);
  // A duplicate never installed the hook, so it must not clear the one that belongs to the first
  // instance.
  if (!IsDuplicate()) MenuManager::BackKeyOverlay() = nullptr;
  SingletonDontDestroyMonoAuto::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Full-screen adverts

void AdOverlays::ShowFullscreen(const FullscreenAd& ad, std::function<void(AdOutcome)> done) {
  // This has to run before ad_ and done_ are overwritten: Finish hands the outcome to the old
  // advert's callback, which would otherwise be lost without an answer.
  if (fullscreen_) Finish(AdOutcome::ClosedEarly);  // a network never stacks two; close the old one
  ad_ = ad;
  done_ = std::move(done);
  elapsed_ = 0;
  bool rewarded = ad.format == AdFormat::Rewarded;

  SceneObject* root = Object().AddChild("Fullscreen");
  root->SetRectStretched();
  AddImage(root, nullptr, Color{0.02f, 0.05f, 0.09f, 0.92f});  // takes every press below it
  fullscreen_ = Ref<SceneObject>(root);

  SceneObject* card = root->AddChild("Card");
  card->SetRectAnchored({0.5f, 0.5f}, {470, 700}, {0, 10});
  AddImage(card, Sprites::Rounded({470, 700}, 28), kCardWhite);
  AddBadge(card, {0, 1}, {44, -34});
  AddLabel(card, "Header", Header(ad.network), 22, kMuted, {0.5f, 1}, {330, 30}, {20, -34}, TextAlign::Left, true);
  AddLabel(card, "Kind", KindText(ad), 30, kInkDark, {0.5f, 1}, {420, 40}, {0, -86}, TextAlign::Center, true);

  SceneObject* screen = card->AddChild("Screen");
  screen->SetRectAnchored({0.5f, 0.5f}, {410, 300}, {0, 60});
  AddImage(screen, Sprites::Rounded({410, 300}, 18), ad.video || rewarded ? kVideoBlue : palette::kSkyTop);
  SceneObject* play = screen->AddChild("Play");
  play->SetRectAnchored({0.5f, 0.5f}, {96, 96}, {0, 20});
  AddImage(play, Sprites::Circle(96), Color{1, 1, 1, 0.18f});
  AddLabel(play, "Glyph", ad.video || rewarded ? "▶" : "★", 44, palette::kFoam, {0.5f, 0.5f}, {96, 96}, {4, 0});
  AddLabel(screen, "Tagline", "Tidepool Gardens — grow a reef one tap at a time", 20, palette::kFoam, {0.5f, 0},
           {380, 60}, {0, 40});

  SceneObject* track = card->AddChild("Progress");
  track->SetRectAnchored({0.5f, 0.5f}, {410, 14}, {0, -112});
  AddImage(track, Sprites::Rounded({410, 14}, 7), Color::Rgb(0xdfe7ec));
  SceneObject* fill = track->AddChild("Fill");
  fill->SetRectStretched();
  Image* bar = AddImage(fill, Sprites::Rounded({410, 14}, 7), rewarded ? kAdYellow : kAction);
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0;
  progress_ = Ref<Image>(bar);
  // A static interstitial only hides the track. The bar is built anyway, so RefreshFullscreen can
  // update it without asking which kind of advert is up.
  track->SetActive(ad.video || rewarded);

  countdown_ = Ref<Label>(AddLabel(card, "Countdown", "", 24, kInkDark, {0.5f, 0.5f}, {420, 40}, {0, -160}));

  SceneObject* close = card->AddChild("Close");
  close->SetRectAnchored({0.5f, 0}, {300, 64}, {0, 60});
  AddImage(close, Sprites::Rounded({300, 64}, 32), kInkDark);
  close->AddComponent<Button>()->AddListener([this] { CloseFullscreen(); });
  closeLabel_ = Ref<Label>(AddLabel(close, "Text", "Close", 24, palette::kFoam, {0.5f, 0.5f}, {280, 60}, {0, 0},
                                    TextAlign::Center, true));
  closeButton_ = Ref<SceneObject>(close);
  // Hidden until closableAfter seconds have passed. RefreshFullscreen below already applies that
  // test, so a delay of 0 shows the button at once.
  close->SetActive(false);

  // The advert's clock advances only in Update, so frames are requested while it is up; Finish
  // withdraws the request.
  SetWantsFrames(true);
  RefreshFullscreen();
}

void AdOverlays::RefreshFullscreen() {
  if (!fullscreen_) return;
  bool rewarded = ad_.format == AdFormat::Rewarded;
  double left = std::max(0.0, ad_.playSeconds - elapsed_);
  // Rounded up, so 0 is reached only at the real end: with playSeconds 15 and 10.8 s elapsed, 4.2
  // s are left and the text says 5.
  int secondsLeft = static_cast<int>(std::ceil(left));
  // Capped at 1 because elapsed_ keeps growing after the end until the advert is closed.
  if (progress_) progress_->SetFillAmount(static_cast<float>(std::min(1.0, elapsed_ / ad_.playSeconds)));
  if (countdown_) {
    if (rewarded)
      countdown_->SetText(left > 0 ? "Reward in " + std::to_string(secondsLeft) + " s" : "<color=#1f9d55>Reward earned!</color>");
    else
      countdown_->SetText(elapsed_ < ad_.closableAfter
                              ? "You can close this in " + std::to_string(static_cast<int>(std::ceil(ad_.closableAfter - elapsed_))) + " s"
                              : "");
  }
  // TakeBackKey uses the same test, so the button and the back key start to work at the same
  // moment. Keep the two in step.
  bool closable = elapsed_ >= ad_.closableAfter;
  // Touches the button only when its state changes, since this runs on every frame of the advert.
  if (closeButton_ && closable != closeButton_->ActiveSelf()) closeButton_->SetActive(closable);
  // With closableAfter 5 and playSeconds 15, a rewarded advert offers "Skip (no reward)" from
  // second 5 and "Close" from second 15, matching the outcome CloseFullscreen reports.
  if (closeLabel_) closeLabel_->SetText(rewarded && left > 0 ? "Skip (no reward)" : "Close");
}

bool AdOverlays::TakeBackKey() {
  if (!fullscreen_) return false;
  if (elapsed_ >= ad_.closableAfter) CloseFullscreen();
  return true;
}

void AdOverlays::Update() {
  // Scenes without a dialog stack (the advert demo): the overlay reads the back key itself.
  if (!MenuManager::Instance() && Engine::Current().GetInput().BackPressed()) TakeBackKey();
  // Tested after the back key, because TakeBackKey may just have closed the advert.
  if (!fullscreen_) return;
  // Unscaled time keeps the countdown running even when the game's time scale is slowed or set to
  // zero.
  elapsed_ += Time().unscaledDeltaTime;
  RefreshFullscreen();
  if (!Autoplay()) return;
  // With closableAfter 5 and playSeconds 15, a viewer who leaves early closes at the first frame
  // from second 5 on. If one long frame jumps past 15, the upper bound fails and the advert counts
  // as finished.
  if (ad_.closesEarly && elapsed_ >= ad_.closableAfter && elapsed_ < ad_.playSeconds) Finish(AdOutcome::ClosedEarly);
  else if (elapsed_ >= ad_.playSeconds) Finish(AdOutcome::Finished);
}

void AdOverlays::CloseFullscreen() {
  if (!fullscreen_) return;
  // The clock alone decides the outcome, not the way of closing: for a 15 s advert, a close at
  // 14.9 s is ClosedEarly and one at 15 s is Finished.
  Finish(elapsed_ >= ad_.playSeconds ? AdOutcome::Finished : AdOutcome::ClosedEarly);
}

// Each way of ending a full-screen advert comes through here: the close button, the back key,
// autoplay and replacement by a new advert.
void AdOverlays::Finish(AdOutcome outcome) {
  if (fullscreen_) Engine::Current().DestroyNow(fullscreen_.Get());
  fullscreen_.Reset();
  SetWantsFrames(false);
  // The callback is taken out and the state cleared before it is called, so it may open the next
  // advert through ShowFullscreen without that advert's done_ being wiped afterwards. A moved-from
  // std::function has no guaranteed value, hence the explicit null.
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done(outcome);
}

// ---------------------------------------------------------------------------------------------
// Banners

void AdOverlays::ShowBanner(const std::string& network, BannerSpot spot) {
  // Keeps one strip per network. Without this the map entry would be overwritten and the old strip
  // would stay on screen with nothing left to remove it.
  HideBanner(network);
  float y = spot == BannerSpot::Top ? 1.0f : spot == BannerSpot::Centre ? 0.5f : 0.0f;
  // 44 is half the strip's height of 88, which sets its centre so that the strip lies flush with
  // the top or bottom of the screen.
  float offset = spot == BannerSpot::Top ? -44.0f : spot == BannerSpot::Centre ? 0.0f : 44.0f;
  SceneObject* strip = Object().AddChild("Banner " + network);
  strip->SetRectAnchored({0.5f, y}, {540, 88}, {0, offset});
  AddImage(strip, Sprites::Solid({540, 88}), kCardWhite);  // takes the presses on the strip
  SceneObject* edge = strip->AddChild("Edge");
  // The yellow line goes on the side facing the screen's content: the lower side of a top banner,
  // the upper side of the others.
  edge->SetRectAnchored({0.5f, spot == BannerSpot::Top ? 0.0f : 1.0f}, {540, 3}, {0, 0});
  AddImage(edge, Sprites::Solid({540, 3}), kAdYellow)->raycastTarget = false;
  AddIcon(strip, "Lantern Post", 60, {0, 0.5f}, {44, 0});
  AddBadge(strip, {0, 0.5f}, {108, 18});
  AddLabel(strip, "Header", Header(network), 17, kMuted, {0, 0.5f}, {230, 24}, {250, 18}, TextAlign::Left, true);
  Label* title = AddLabel(strip, "Title", "Lantern Post — letters by lamplight", 20, kInkDark, {0, 0.5f}, {300, 28},
                          {234, -14}, TextAlign::Left, true);
  // The whole strip is one button, and the title label doubles as the place where the answer to a
  // tap appears.
  AnswerTaps(strip->AddComponent<Button>(), title, network + " banner");
  SceneObject* cta = strip->AddChild("Action");
  cta->SetRectAnchored({1, 0.5f}, {104, 44}, {-64, 0});
  AddImage(cta, Sprites::Rounded({104, 44}, 22), kAction)->raycastTarget = false;
  AddLabel(cta, "Text", "Play", 20, palette::kFoam, {0.5f, 0.5f}, {100, 40}, {0, 0}, TextAlign::Center, true);
  banners_[network] = Ref<SceneObject>(strip);
  Engine::Current().MarkDirty();
}

void AdOverlays::HideBanner(const std::string& network) {
  auto it = banners_.find(network);
  if (it == banners_.end()) return;
  // The Ref may already be empty if the strip was destroyed elsewhere; the map entry is removed
  // either way.
  if (it->second) Engine::Current().DestroyNow(it->second.Get());
  banners_.erase(it);
  Engine::Current().MarkDirty();
}

// ---------------------------------------------------------------------------------------------
// Native card

void AdOverlays::ShowNative(const NativeCard& card) {
  // There is a single native card for all networks, unlike the banners, which are kept per
  // network.
  HideNative();
  Vec2 screen = Engine::Current().ScreenSize();
  float scale = std::clamp(card.scale, 0.3f, 1.0f);
  // The height as it appears on screen. The root keeps its 500 x 230 layout and is shrunk by its
  // local scale, so the position must be worked out from the scaled size.
  float height = 230 * scale;
  // x: the card's centre across the screen; y: where its lower edge sits, measured from the top.
  float cx = (std::clamp(card.x, 0.0f, 1.0f) - 0.5f) * screen.x;
  float bottomFromTop = std::clamp(card.y, 0.0f, 1.0f) * screen.y;
  // Converts to a centre measured upwards from mid-screen. On a screen 960 high with y 0.99 and
  // scale 0.9, the height is 207 and cy is 480 - 950.4 + 103.5 = -366.9, which puts the lower edge
  // 9.6 above the bottom.
  float cy = screen.y / 2 - bottomFromTop + height / 2;
  // Keeps the card inside the screen vertically: in the same example y 0 would give 583.5 and is
  // pulled back to 376.5, with the card touching the top.
  cy = std::clamp(cy, -screen.y / 2 + height / 2, screen.y / 2 - height / 2);

  SceneObject* root = Object().AddChild("NativeCard");
  root->SetLocalScale({scale, scale, 1});
  root->SetRectAnchored({0.5f, 0.5f}, {500, 230}, {cx, cy});
  // The game picks the text colours for a card of its own; a light title (white by default)
  // gets a dark face, or it would be white on white.
  const Color title = ColourOr(card.titleColour, kInkDark);
  // White text has luminance 1 and gets the dark face; the fallback kInkDark comes to about 0.02
  // and gets the white one.
  const bool darkFace = Luminance(title) > 0.45f;
  AddImage(root, Sprites::Rounded({500, 230}, 22), darkFace ? kCardNight : kCardWhite);
  AddIcon(root, card.title, 92, {0, 1}, {66, -66});
  AddBadge(root, {1, 1}, {-36, -26});
  AddLabel(root, "Header", Header(card.network), 16, darkFace ? kMutedLight : kMuted, {0, 1}, {300, 22}, {280, -24},
           TextAlign::Left, true);
  AddLabel(root, "Title", card.title, 28, title, {0, 1}, {330, 36}, {292, -56}, TextAlign::Left, true);
  Label* body = AddLabel(root, "Body", card.body, 19, ColourOr(card.bodyColour, darkFace ? kMutedLight : kMuted),
                         {0, 1}, {330, 60}, {292, -104}, TextAlign::TopLeft);
  body->autoShrink = false;
  SceneObject* cta = root->AddChild("Action");
  cta->SetRectAnchored({0.5f, 0}, {460, 52}, {0, 40});
  AddImage(cta, Sprites::Rounded({460, 52}, 26), kAction);
  auto* action = cta->AddComponent<Button>();
  Label* actionText = AddLabel(cta, "Text", card.callToAction, 22, palette::kFoam, {0.5f, 0.5f}, {440, 48}, {0, 0},
                               TextAlign::Center, true);
  // Only the action button answers taps here; its own text is replaced by the answer.
  AnswerTaps(action, actionText, card.network + " native advert \"" + card.title + "\"");
  native_ = Ref<SceneObject>(root);
  Engine::Current().MarkDirty();
}

void AdOverlays::HideNative() {
  if (native_) Engine::Current().DestroyNow(native_.Get());
  native_.Reset();
  Engine::Current().MarkDirty();
}

// Called for its side effect: when the layer is created, Awake registers it as the sandbox's
// presenter.
void InstallAdOverlays() { AdOverlays::Instance(); }

}  // namespace ws
