// Cross-promotion of the studio's other games: the list of promoted apps, downloaded once per
// run from the deployment's address, their icons, and the panels that show them.
//
//   PromotionSystem      persistent; downloads the list on its first frame, then every icon
//   PromotionPanel       the more-games popup's grid of tappable icons (PromotionIcon)
//   PromotionFocusPanel  one promoted app on home: name, icon, install buttons, its clip
//
// Every tap hands the app's store address to the URL opener, whose allow-list refuses anything
// that is not a market://, https:// or http:// address. Names are shown with their markup made
// inert, so a name "<size=400>Big</size>" reads as written. The list format, caps and the
// development server: docs/promotion.md.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Result.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Sprite.h"
#include "foundation/Singleton.h"
#include "remote/PromotionFetch.h"

namespace ws {

class Engine;

// One entry of the downloaded list.
struct PromotionData {
  std::string name;
  std::string iconUrl;
  std::string storeUrl;
  bool isPromoting = false;
  std::string videoUrl;
  Sprite iconSprite;  // filled when the icon arrives; not part of the list

  // Starts the icon's download; when it arrives, iconSprite covers it with its pivot centred.
  void Init();
};

// The list's text as entries, in file order. A leading UTF-8 byte-order mark is skipped and a
// list without one is read whole. Fails, with the reason, for text that is not a JSON array of
// objects, a member of the wrong type, or nesting deeper than a list has. Entries past
// `maxEntries` are dropped (counted in `dropped`).
Result<std::vector<PromotionData>> ParsePromotionList(const std::string& text, size_t maxEntries,
                                                      size_t* dropped = nullptr);
// `text` with its rich-text markup made inert: a word joiner (U+2060, zero width) after every
// '<', so no tag of the label's markup can form, while the text reads the same.
std::string EscapeRichText(const std::string& text);

class PromotionSystem : public SingletonDontDestroyMono<PromotionSystem> {
 public:
  static constexpr const char* kLogTag = "[Promotion] ";
  std::string promotionDataUrl;  // empty: no promotion this run, nothing downloaded
  PromotionLimits limits;
  std::vector<PromotionData> promotionData;
  std::vector<PromotionData> PromotingData;

  void Start() override;
  void OnDestroy() override;

  // Starts the list download, once per run (Start calls it).
  void LoadPromotionDataFromUrl();
  // Downloads a picture; `onDone(sprite)` runs in a later frame when one arrived, never otherwise.
  void LoadTextureFromUrl(const std::string& url, std::function<void(Sprite)> onDone);
  // A uniformly chosen entry of PromotingData; nothing when it is empty.
  std::optional<PromotionData> GetRandomPromotingData();
  void InitPromotionData();
  void CachePromotingData();
  // Logs the list as JSON (without the sprites).
  void PrintJsonData() const;

  bool ListLoaded() const { return listLoaded_; }
  int IconsLoaded() const { return iconsLoaded_; }

 private:
  void ListArrived(const MediaResult& result);
  MediaFetcher& Fetcher();

  std::unique_ptr<MediaFetcher> fetcher_;
  bool started_ = false;
  bool listLoaded_ = false;
  int iconsLoaded_ = 0;
};

// One tappable icon of the more-games popup.
class PromotionIcon : public Component {
 public:
  Ref<Image> imageIcon;
  Ref<Button> buttonItem;
  Ref<Label> labelName;  // optional: the app's name under the icon
  PromotionData data;

  void Start() override;  // the button opens data.storeUrl
  void Init(const PromotionData& entry);
};

// The grid of icons inside the more-games popup, built once when it first starts.
class PromotionPanel : public Component {
 public:
  Ref<SceneObject> iconPanel;         // the icons' container
  std::string iconPromotionTemplate;  // a template whose root carries a PromotionIcon
  Ref<SceneObject> emptyState;        // optional: shown while the panel has no icons
  // The icons stand in rows of `columns` cells from the container's top centre.
  int columns = 3;
  Vec2 cellSize{120, 150};

  void OnEnable() override;
  void Start() override;
  void CreatePanel();
  int IconCount() const { return icons_; }

 private:
  void ShowEmpty(bool empty);
  int icons_ = 0;
};

// One promoted app, chosen at random each time the panel is enabled, with its clip playing.
class PromotionFocusPanel : public Component {
 public:
  Ref<Label> labelName;
  std::vector<Ref<Button>> buttonInstalls;
  Ref<Image> icon;
  Ref<Image> videoScreen;    // where the clip plays
  Ref<SceneObject> content;  // shown once an app is chosen; the panel is empty before

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Init();
  const std::string& StoreUrl() const { return storeUrl_; }

 private:
  void PauseVideo();
  std::string storeUrl_;
  std::vector<Ref<Button>> wired_;  // the install buttons that carry the panel's action
};

// Whether the settings let the promotion panels show (off for release, or switched off).
bool PromotionPanelsAllowed();

// Makes the persistent PromotionSystem with its VideoPlayer for `listUrl` (nothing is made for
// an empty address: no promotion, no download library loaded).
void InstallPromotion(Engine& engine, const std::string& listUrl, const PromotionLimits& limits = {});

}  // namespace ws
