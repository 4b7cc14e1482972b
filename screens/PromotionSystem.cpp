// The cross-promotion: the list, its icons, the more-games grid and the focus panel
// (screens/PromotionSystem.h).
#include "screens/PromotionSystem.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "platform/UrlOpener.h"
#include "remote/RemoteSettingsManager.h"
#include "screens/VideoPlayer.h"

namespace ws {
namespace {

// A list is an array of flat objects: two levels. Deeper nesting is refused while parsing, before
// the tree is built (copying a deeply nested value recurses once per level).
constexpr int kMaxListDepth = 4;
constexpr const char* kWordJoiner = "\xE2\x81\xA0";  // U+2060

// An absent or null member leaves `out` at its default. A member of another type throws, and
// ParsePromotionList turns that into a failure naming the entry.
void ReadText(const nlohmann::json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return;
  if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not text");
  out = it->get<std::string>();
}

// Nothing is converted: 1 or "true" throws as text does.
void ReadBool(const nlohmann::json& o, const char* key, bool& out) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return;
  if (!it->is_boolean()) throw std::runtime_error(std::string("\"") + key + "\" is not true or false");
  out = it->get<bool>();
}

void OpenStore(const std::string& storeUrl) {
  // The opener's allow-list decides; a refused address logs its own line and opens nothing.
  if (!UrlOpener::Open(storeUrl))
    Log::Warning(std::string(PromotionSystem::kLogTag) + "the store address was not opened");
}

}  // namespace

// ---- the list ----

Result<std::vector<PromotionData>> ParsePromotionList(const std::string& text, size_t maxEntries, size_t* dropped) {
  using R = Result<std::vector<PromotionData>>;
  // On text shorter than three bytes, compare sees only what is there and finds no match, so
  // parsing starts at 0.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  bool tooDeep = false;
  // Returning false only discards the value; the parser still reads on to the end. The flag
  // therefore stays set once raised, so the rest is discarded too and the code below can tell this
  // case from a good list.
  nlohmann::json::parser_callback_t depthCheck = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kMaxListDepth) tooDeep = true;
    return !tooDeep;
  };
  nlohmann::json list;
  try {
    list = nlohmann::json::parse(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), depthCheck);
  } catch (const nlohmann::json::parse_error& e) {
    // Text can be both too deep and malformed further on; the depth is then the reason given. The
    // parser counts bytes from where it began, so after a byte-order mark its byte 5 is reported
    // as 8.
    return R::Fail(tooDeep ? "the list is nested deeper than " + std::to_string(kMaxListDepth) + " levels"
                           : "the list is not valid JSON (at byte " + std::to_string(e.byte + start) + ")");
  }
  // Discarding values raises no exception, so a too deep but well-formed text arrives here and
  // must be refused before its remains are used.
  if (tooDeep) return R::Fail("the list is nested deeper than " + std::to_string(kMaxListDepth) + " levels");
  if (!list.is_array()) return R::Fail("the list is not a JSON array");
  std::vector<PromotionData> entries;
  size_t index = 0;
  for (const nlohmann::json& item : list) {
    ++index;
    // Entries past the cap are not looked at, so a malformed one there does not fail the list.
    // Before the cap, one bad entry fails the whole list. With a cap of 2 and five items, two are
    // kept and `dropped` becomes 3.
    if (entries.size() >= maxEntries) continue;
    if (!item.is_object()) return R::Fail("entry " + std::to_string(index) + " is not an object");
    PromotionData d;
    try {
      ReadText(item, "name", d.name);
      ReadText(item, "iconUrl", d.iconUrl);
      ReadText(item, "storeUrl", d.storeUrl);
      ReadBool(item, "isPromoting", d.isPromoting);
      ReadText(item, "videoUrl", d.videoUrl);
    } catch (const std::exception& e) {
      return R::Fail("entry " + std::to_string(index) + ": " + e.what());
    }
    entries.push_back(std::move(d));
  }
  // Written only on success; after a failure the caller's variable keeps its old value.
  if (dropped) *dropped = list.size() - entries.size();
  return R::Ok(std::move(entries));
}

std::string EscapeRichText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    // Going byte by byte is sound for UTF-8, where no byte of a multi-byte character equals '<'.
    // Each '<' adds three bytes: "<b>" grows from 3 to 6.
    if (c == '<') out += kWordJoiner;
  }
  return out;
}

bool PromotionPanelsAllowed() {
  const GameSettings& s = RemoteSettingsManager::Settings();
  return !s.is_disable_for_release && s.is_enable_promotion_panel;
}

// ---- PromotionData ----

void PromotionData::Init() {
  PromotionSystem* system = PromotionSystem::Instance();
  if (!system || iconUrl.empty()) return;
  auto& list = system->promotionData;
  // The entry's place in the list is worked out from its address, so Init does nothing on a copy,
  // such as an element of PromotingData.
  if (list.empty() || this < list.data() || this >= list.data() + list.size()) return;  // not one of the list's
  const size_t index = static_cast<size_t>(this - list.data());
  Ref<PromotionSystem> owner(system);
  const std::string url = iconUrl;
  system->LoadTextureFromUrl(url, [owner, index, url](Sprite sprite) {
    // The download ends later, when the list may have been replaced or its storage moved. An index
    // can be checked again where a pointer would dangle, and the address check keeps the picture
    // from landing on a different entry.
    if (!owner || index >= owner->promotionData.size() || owner->promotionData[index].iconUrl != url) return;
    owner->promotionData[index].iconSprite = std::move(sprite);
    // PromotingData holds copies: theirs are filled too, so the focus panel shows the icon.
    for (PromotionData& p : owner->PromotingData)
      if (p.iconUrl == url && !p.iconSprite) p.iconSprite = owner->promotionData[index].iconSprite;
  });
}

// ---- PromotionSystem ----

MediaFetcher& PromotionSystem::Fetcher() {
  // Made on first use, because the address and limits are set after the component is added. Both
  // are taken at that moment; changing them later does not affect this fetcher.
  if (!fetcher_)
    fetcher_ = std::make_unique<MediaFetcher>(PromotionUrlPolicy::ForListUrl(promotionDataUrl), limits,
                                              Engine::Current().Work());
  return *fetcher_;
}

void PromotionSystem::Start() { LoadPromotionDataFromUrl(); }

void PromotionSystem::OnDestroy() {
  fetcher_.reset();  // aborts a running download and joins its worker
  SingletonDontDestroyMono::OnDestroy();
}

void PromotionSystem::LoadPromotionDataFromUrl() {
  if (started_ || promotionDataUrl.empty()) return;
  // Set before the address is checked or anything is requested, so a refused address or a failed
  // download is not tried again by this object.
  started_ = true;
  // The list's own address decides the schemes of everything it names (http only under http).
  if (auto why = PromotionUrlPolicy{true}.Refusal(promotionDataUrl)) {
    Log::Error(std::string(kLogTag) + "the list address " + *why + "; no promotion this run");
    return;
  }
  Ref<PromotionSystem> self(this);
  // The handler is attached after Request returns, so this relies on the result being delivered in
  // a later frame.
  Fetcher().Request(promotionDataUrl, MediaKind::Text)->onDone = [self](const MediaResult& result) {
    if (self) self->ListArrived(result);
  };
}

void PromotionSystem::ListArrived(const MediaResult& result) {
  if (!result.ok) {
    Log::Info(std::string(kLogTag) + "the list could not be downloaded (" + result.error + "); no promotion this run");
    return;
  }
  // Fewer than 3 bytes: no list (a lone byte-order mark, or nothing worth parsing).
  if (result.body.size() < 3) {
    Log::Info(std::string(kLogTag) + "the list is empty; no promotion this run");
    return;
  }
  size_t dropped = 0;
  auto parsed = ParsePromotionList(result.body, limits.maxEntries, &dropped);
  if (!parsed.ok()) {
    Log::Error(std::string(kLogTag) + parsed.error() + "; no promotion this run");
    return;
  }
  if (dropped > 0)
    Log::Warning(std::string(kLogTag) + "the list has " + std::to_string(parsed.value().size() + dropped) +
                 " entries; the first " + std::to_string(limits.maxEntries) + " are used");
  // The entries must be in promotionData before InitPromotionData runs, since Init finds each one
  // by its address there. CachePromotingData copies them afterwards; icons still on their way are
  // filled into the copies by Init's callback.
  promotionData = std::move(parsed.value());
  listLoaded_ = true;
  InitPromotionData();
  CachePromotingData();
}

void PromotionSystem::InitPromotionData() {
  for (PromotionData& d : promotionData) d.Init();
  // Logged once the downloads have been requested; the icons themselves may still arrive or fail.
  Log::Info("InitPromotionData success");
}

void PromotionSystem::CachePromotingData() {
  // Cleared first, so a repeated call rebuilds the copies instead of doubling them.
  PromotingData.clear();
  for (const PromotionData& d : promotionData)
    if (d.isPromoting) PromotingData.push_back(d);
  if (PromotingData.empty()) return;
  // The warm-up: the first promoted app's clip is fetched and started once, and left paused,
  // so the focus panel's clip is ready when it is first shown. Its pause is skipped when a panel
  // has played a clip since (home opening in those two seconds): it would stop that panel's clip.
  const std::string video = PromotingData.front().videoUrl;
  // Shared by both steps below: the first, after 1 second, notes the play count, and the second,
  // at 3 seconds, pauses only if the count is still the same. It stays -1 if there was no player
  // at the first step.
  auto warmUpPlay = std::make_shared<long long>(-1);
  Tweens::NewSequence(Liveness())
      ->AppendInterval(1)
      ->AppendCallback([video, warmUpPlay] {
        if (VideoPlayer* player = VideoPlayer::Instance()) {
          player->Play(video);
          *warmUpPlay = player->Plays();
        }
      })
      ->AppendInterval(2)
      ->AppendCallback([warmUpPlay] {
        VideoPlayer* player = VideoPlayer::Instance();
        if (player && player->Plays() == *warmUpPlay) player->Pause();
      });
}

void PromotionSystem::LoadTextureFromUrl(const std::string& url, std::function<void(Sprite)> onDone) {
  Ref<PromotionSystem> self(this);
  Fetcher().Request(url, MediaKind::Icon)->onDone = [self, url, onDone = std::move(onDone)](const MediaResult& result) {
    if (!self) return;
    // On a failed download, an empty result or a sprite that could not be made, onDone is not
    // called; a caller that waits for it hears nothing.
    if (!result.ok || result.frames.empty()) {
      Log::Info(std::string(kLogTag) + "the icon " + url + " was not loaded: " + result.error);
      return;
    }
    // Only the first frame is used, so an animated picture becomes a still icon.
    const DecodedFrame& f = result.frames.front();
    Sprite sprite = Sprites::FromPixels(f.width, f.height, f.rgba);
    if (!sprite) return;
    ++self->iconsLoaded_;
    onDone(std::move(sprite));
    Log::Info("Load icon success");
  };
}

std::optional<PromotionData> PromotionSystem::GetRandomPromotingData() {
  if (PromotingData.empty()) return std::nullopt;
  // The upper bound must be exclusive: three entries need an index from 0 to 2. The caller gets a
  // copy, so an icon that arrives later does not reach it.
  return PromotingData[static_cast<size_t>(Engine::Current().Rng().Range(0, static_cast<int>(PromotingData.size())))];
}

void PromotionSystem::PrintJsonData() const {
  // The ordered type keeps the members in the order written below; the plain one would sort them
  // by key.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const PromotionData& d : promotionData)
    list.push_back({{"name", d.name},
                    {"iconUrl", d.iconUrl},
                    {"storeUrl", d.storeUrl},
                    {"isPromoting", d.isPromoting},
                    {"videoUrl", d.videoUrl}});
  // Replacement of bad UTF-8 keeps the dump from throwing on a list the parser let through.
  Log::Info(list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// ---- PromotionIcon ----

void PromotionIcon::Start() {
  if (!buttonItem) return;
  Ref<PromotionIcon> self(this);
  // The address is read from `data` at the press, so Init may run before or after Start.
  buttonItem->AddListener([self] {
    if (self) OpenStore(self->data.storeUrl);
  });
}

void PromotionIcon::Init(const PromotionData& entry) {
  data = entry;
  if (imageIcon) imageIcon->sprite = entry.iconSprite;
  if (labelName) labelName->SetText(EscapeRichText(entry.name));
}

// ---- PromotionPanel ----

void PromotionPanel::OnEnable() {
  // The settings are read at each enabling, so a change takes effect the next time the panel is
  // enabled.
  Object().SetActive(PromotionPanelsAllowed());
  if (!Object().ActiveSelf()) ShowEmpty(true);
}

void PromotionPanel::Start() { CreatePanel(); }

void PromotionPanel::CreatePanel() {
  PromotionSystem* system = PromotionSystem::Instance();
  if (system && iconPanel && !iconPromotionTemplate.empty()) {
    // Counted before placing anything, because centring a row that is not full needs the final
    // number of icons.
    const int withIcon = static_cast<int>(
        std::count_if(system->promotionData.begin(), system->promotionData.end(),
                      [](const PromotionData& d) { return d.iconSprite != nullptr; }));
    for (const PromotionData& d : system->promotionData) {
      // Entries whose icon has not arrived by now are left out, and nothing here adds them when it
      // does.
      if (!d.iconSprite) continue;
      SceneObject* made = Engine::Current().Instantiate(iconPromotionTemplate, iconPanel.Get());
      auto* item = made ? made->GetComponent<PromotionIcon>() : nullptr;
      // A template that fails or lacks a PromotionIcon takes no cell: icons_ stays as it is and
      // the next entry gets the place.
      if (!item) continue;
      item->Init(d);
      made->SetLocalScale(1);
      // The floor of 1 keeps a `columns` of 0 from dividing by zero.
      const int cols = std::max(1, columns), row = icons_ / cols, col = icons_ % cols;
      // Each row is centred on its own count. With 5 icons in 3 columns of 120 x 150 cells, the
      // last icon (index 4) has row 1, column 1 and inRow = min(3, 5 - 3) = 2, so x = (1 - 0.5) *
      // 120 = 60 and y = -1.5 * 150 = -225; its neighbour stands at x = -60.
      const int inRow = std::min(cols, withIcon - row * cols);
      made->SetRectAnchored({0.5f, 1}, cellSize, {(col - (inRow - 1) / 2.0f) * cellSize.x, -(row + 0.5f) * cellSize.y});
      ++icons_;
    }
  }
  ShowEmpty(icons_ == 0);
  if (icons_ == 0) Object().SetActive(false);
}

void PromotionPanel::ShowEmpty(bool empty) {
  if (emptyState) emptyState->SetActive(empty);
}

// ---- PromotionFocusPanel ----

void PromotionFocusPanel::OnEnable() {
  if (PromotionPanelsAllowed()) Init();
  else Object().SetActive(false);
}

void PromotionFocusPanel::Init() {
  PromotionSystem* system = PromotionSystem::Instance();
  std::optional<PromotionData> chosen = system ? system->GetRandomPromotingData() : std::nullopt;
  if (!chosen) {
    // Returns before the player is touched, and storeUrl_ keeps its earlier value while the
    // content is hidden.
    if (content) content->SetActive(false);
    return;
  }
  if (content) content->SetActive(true);
  storeUrl_ = chosen->storeUrl;
  if (labelName) labelName->SetText(EscapeRichText(chosen->name));
  // Each button gets one action, once, that opens the app chosen last: enabling the panel again
  // replaces what a tap opens instead of adding another action (and the click sound the button
  // already has stays).
  Ref<PromotionFocusPanel> self(this);
  for (const Ref<Button>& button : buttonInstalls) {
    // Null buttons are skipped, and a button listed twice in buttonInstalls still gets one action.
    if (!button || std::any_of(wired_.begin(), wired_.end(), [&](const Ref<Button>& w) { return w.Is(button.Get()); }))
      continue;
    wired_.push_back(button);
    button->AddListener([self] {
      if (self && !self->storeUrl_.empty()) OpenStore(self->storeUrl_);
    });
  }
  if (icon) {
    // This is the picture as it was when the entry was chosen; one that arrives while the panel is
    // up shows only after Init runs again.
    icon->sprite = chosen->iconSprite;
    icon->Object().SetActive(chosen->iconSprite != nullptr);  // an app whose icon did not arrive shows none
  }
  if (VideoPlayer* player = VideoPlayer::Instance()) {
    // The screen is set before Play, so the clip starts on this panel's image.
    player->SetScreen(videoScreen);
    player->Play(chosen->videoUrl);
  }
}

void PromotionFocusPanel::OnDisable() { PauseVideo(); }

void PromotionFocusPanel::OnDestroy() { PauseVideo(); }

void PromotionFocusPanel::PauseVideo() {
  // The player is shared, so this pauses whatever clip it is playing, even one started elsewhere.
  if (VideoPlayer* player = VideoPlayer::Instance()) player->Pause();
}

// ---- start-up ----

void InstallPromotion(Engine& engine, const std::string& listUrl, const PromotionLimits& limits) {
  if (listUrl.empty()) return;
  Log::Info(std::string(PromotionSystem::kLogTag) + "the list comes from " + listUrl);
  // The object stays detached until both components are filled in, because PromotionSystem::Start
  // reads the address and would give up on an empty one. Attach comes last for that reason.
  auto obj = engine.CreateDetached("PromotionSystem");
  auto* system = obj->AddComponent<PromotionSystem>();
  system->promotionDataUrl = listUrl;
  system->limits = limits;
  auto* player = obj->AddComponent<VideoPlayer>();
  // Built from the list's address, as the fetcher's policy is, so clips and icons follow the same
  // rules.
  player->policy = PromotionUrlPolicy::ForListUrl(listUrl);
  player->limits = limits;
  engine.Attach(std::move(obj));
}

}  // namespace ws
