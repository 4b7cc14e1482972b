// What the board's coin effects ask of the screen over the level: where its coin counter is
// (an ice block's flying coins land there), a burst where each coin lands, and the offer to
// double a broken block's coins. The in-level screen is one (screens/MenuGamePlay.h) and
// installs a finder for itself when it is made; the board asks Current() and never names a
// screen, so core/ stays below screens/.
#pragma once

#include <functional>

namespace ws {

class SceneObject;

class CoinScreen {
 public:
  virtual ~CoinScreen() = default;
  // The coin counter's object, or null when the screen has none.
  virtual const SceneObject* CoinCounter() const = 0;
  virtual void CoinLanded() = 0;
  virtual void OfferDoubleCoins(int coin) = 0;

  // The current screen, or null: none was made in this run, or it is gone.
  static CoinScreen* Current();
  // How Current() finds it, kept in the current services (one per run or test).
  static void SetFinder(std::function<CoinScreen*()> finder);
};

}  // namespace ws
