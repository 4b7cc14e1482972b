// The finder of the screen that shows the coin counter during a level.
#include "core/CoinScreen.h"

#include <utility>

#include "engine/Services.h"

namespace ws {

namespace {
struct CoinScreenFinder {
  std::function<CoinScreen*()> find;
};
CoinScreenFinder& Finder() { return Services::Current().Slot<CoinScreenFinder>(); }
}  // namespace

CoinScreen* CoinScreen::Current() {
  const auto& find = Finder().find;
  return find ? find() : nullptr;
}

void CoinScreen::SetFinder(std::function<CoinScreen*()> finder) { Finder().find = std::move(finder); }

}  // namespace ws
