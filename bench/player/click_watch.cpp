// Clicks into a window the way a player does (XTest: the X server makes a real button press,
// the same path as a mouse) and times, from the X server's side, what the window shows after
// each click: the first DAMAGE report after the click (click -> first visible change) and the
// gaps between the presents that follow while the click's animation runs (frame time while a
// tile turns; a quarter turn is 10 frames, ~167 ms at 60 fps).
//
//   click-watch --window 0xW --at X Y [--clicks N] [--gap SECONDS] [--span SECONDS]
// prints one line: clicks=N answered=A click_ms=MEDIAN click_max_ms=MAX frames=F
//                  frame_ms=MEDIAN frame_max_ms=MAX
// where the frame figures cover the presents in the first SPAN seconds after each click
// (default 0.25 s) that came within 50 ms of the one before (the animation's frames, not a
// later unrelated repaint).
#include <dlfcn.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// libXtst ships without its headers on the machines this runs on; the two calls it needs are
// taken from the library itself.
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Waits up to `until` for damage on the window; returns each report's time.
void Collect(Display* display, int damageEvent, Window window, double until, std::vector<double>* times) {
  int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type != damageEvent + XDamageNotify) continue;
      auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
      XDamageSubtract(display, d->damage, None, None);
      if (d->drawable == window && times) times->push_back(Now());
    }
    double left = until - Now();
    if (left <= 0) return;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, static_cast<long>(std::min(left, 0.005) * 1e6)};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Window window = 0;
  int x = -1, y = -1, clicks = 20;
  double gap = 0.5, span = 0.25;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--window" && i + 1 < argc) window = std::strtoul(argv[++i], nullptr, 0);
    else if (a == "--at" && i + 2 < argc) { x = std::atoi(argv[++i]); y = std::atoi(argv[++i]); }
    else if (a == "--clicks" && i + 1 < argc) clicks = std::atoi(argv[++i]);
    else if (a == "--gap" && i + 1 < argc) gap = std::atof(argv[++i]);
    else if (a == "--span" && i + 1 < argc) span = std::atof(argv[++i]);
    else { std::fprintf(stderr, "click-watch: unknown option %s\n", a.c_str()); return 2; }
  }
  if (!window || x < 0 || y < 0 || clicks < 1) {
    std::fprintf(stderr, "click-watch: needs --window 0xW and --at X Y\n");
    return 2;
  }
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
  auto motion = xtst ? reinterpret_cast<FakeMotion>(dlsym(xtst, "XTestFakeMotionEvent")) : nullptr;
  auto button = xtst ? reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent")) : nullptr;
  if (!motion || !button) { std::fprintf(stderr, "click-watch: libXtst.so.6 is missing\n"); return 1; }
  Display* display = XOpenDisplay(nullptr);
  if (!display) { std::fprintf(stderr, "click-watch: cannot open the X display\n"); return 1; }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "click-watch: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(IgnoreXError);
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
  Collect(display, damageEvent, window, Now() + 0.2, nullptr);  // the damage object's first report

  std::vector<double> latencies, frames;
  int answered = 0;
  for (int c = 0; c < clicks; ++c) {
    motion(display, -1, rootX, rootY, 0);
    button(display, 1, True, 0);
    button(display, 1, False, 0);
    XFlush(display);
    double clicked = Now();
    std::vector<double> times;
    Collect(display, damageEvent, window, clicked + gap, &times);
    if (times.empty()) continue;
    ++answered;
    latencies.push_back((times[0] - clicked) * 1000);
    for (size_t i = 1; i < times.size() && times[i] - clicked <= span; ++i) {
      double ms = (times[i] - times[i - 1]) * 1000;
      if (ms <= 50) frames.push_back(ms);
    }
  }
  std::printf("clicks=%d answered=%d click_ms=%.1f click_max_ms=%.1f frames=%zu frame_ms=%.1f frame_max_ms=%.1f\n", clicks,
              answered, Median(latencies), latencies.empty() ? -1 : *std::max_element(latencies.begin(), latencies.end()),
              frames.size(), Median(frames), frames.empty() ? -1 : *std::max_element(frames.begin(), frames.end()));
  return answered ? 0 : 1;
}
