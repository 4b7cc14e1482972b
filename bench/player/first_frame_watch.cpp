// Starts a program and reports, from the X server's side, when its window first showed
// something: the clock starts just before exec, a top-level window's map is seen through the
// root window's substructure events, and its first drawing through the DAMAGE extension (the
// first DamageNotify on it: a presented frame, whatever draws it: shared-memory images, OpenGL,
// a toolkit). A window that is unmapped or destroyed within the settle time does not count (a
// window re-made for another renderer): the figure is the first drawing of the window that
// stays. Run on a bare X server (no window manager: top-level windows are the root's children).
//
//   first-frame-watch [--settle SECONDS] [--timeout SECONDS] [--log FILE] -- PROGRAM ARGS...
// (the program's output goes to FILE, /dev/null by default)
// prints one line: pid=P window=0xW map_ms=M first_frame_ms=F windows=N
// and leaves the program running (the caller measures it, then ends it by its pid).
#include <fcntl.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Windows come and go under us (and an input-only one takes no damage object): such errors are
// expected, not fatal.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct Seen {
  double mappedAt = -1, drawnAt = -1;
  bool gone = false;
};

}  // namespace

int main(int argc, char** argv) {
  double settle = 1.0, timeout = 10.0;
  const char* log = "/dev/null";
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") { ++i; break; }
    if (a == "--settle" && i + 1 < argc) settle = std::atof(argv[++i]);
    else if (a == "--timeout" && i + 1 < argc) timeout = std::atof(argv[++i]);
    else if (a == "--log" && i + 1 < argc) log = argv[++i];
    else { std::fprintf(stderr, "first-frame-watch: unknown option %s\n", a.c_str()); return 2; }
  }
  if (i >= argc) { std::fprintf(stderr, "first-frame-watch: no program given\n"); return 2; }
  Display* display = XOpenDisplay(nullptr);
  if (!display) { std::fprintf(stderr, "first-frame-watch: cannot open the X display\n"); return 1; }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "first-frame-watch: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(IgnoreXError);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    execvp(argv[i], argv + i);
    std::perror("first-frame-watch: exec");
    _exit(127);
  }
  if (pid < 0) { std::perror("first-frame-watch: fork"); return 1; }

  std::map<Window, Seen> windows;
  std::vector<Window> order;
  double deadline = start + timeout;
  double settledAt = -1;  // when the current candidate drew first
  int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      double t = Now();
      if (e.type == CreateNotify && e.xcreatewindow.parent == root && !e.xcreatewindow.override_redirect) {
        // Watched from its creation: a damage object made for a mapped window reports the whole
        // window at once, which is no drawing, and one made after the map could miss the first.
        XDamageCreate(display, e.xcreatewindow.window, XDamageReportNonEmpty);
        windows[e.xcreatewindow.window];
      } else if (e.type == MapNotify && e.xmap.event == root && windows.count(e.xmap.window)) {
        Seen& s = windows[e.xmap.window];
        if (s.mappedAt < 0) order.push_back(e.xmap.window);
        s.mappedAt = t;
        s.gone = false;
      } else if (e.type == UnmapNotify && e.xunmap.event == root) {
        if (windows.count(e.xunmap.window)) windows[e.xunmap.window].gone = true;
      } else if (e.type == DestroyNotify && e.xdestroywindow.event == root) {
        if (windows.count(e.xdestroywindow.window)) windows[e.xdestroywindow.window].gone = true;
      } else if (e.type == damageEvent + XDamageNotify) {
        auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
        auto it = windows.find(d->drawable);
        if (std::getenv("FIRST_FRAME_WATCH_DEBUG"))
          std::fprintf(stderr, "damage 0x%lx at %.1f ms (%dx%d)\n", d->drawable, (t - start) * 1000, d->area.width, d->area.height);
        XDamageSubtract(display, d->damage, None, None);
        if (it != windows.end() && it->second.mappedAt >= 0 && it->second.drawnAt < 0 && !it->second.gone) {
          it->second.drawnAt = t;
          settledAt = t;
        }
      }
    }
    // Done once a drawn window has stayed for the settle time.
    double now = Now();
    const Window* stays = nullptr;
    for (const Window& w : order)
      if (!windows[w].gone && windows[w].drawnAt >= 0) stays = &w;
    if (stays && now - windows[*stays].drawnAt >= settle) {
      const Seen& s = windows[*stays];
      std::printf("pid=%d window=0x%lx map_ms=%.1f first_frame_ms=%.1f windows=%zu\n", pid, *stays,
                  (s.mappedAt - start) * 1000, (s.drawnAt - start) * 1000, order.size());
      return 0;
    }
    if (now > deadline) {
      std::printf("pid=%d window=0x0 map_ms=-1 first_frame_ms=-1 windows=%zu\n", pid, order.size());
      return 1;
    }
    (void)settledAt;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 5000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }
}
