// The window manager probe; the X11 headers stay in this file (their macros, None and Status
// among them, would clash with the engine's names).
#include "engine/host/WindowManagerProbe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef WELLSPRING_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace ws {

bool HasWindowManager(SDL_Window* window) {
#ifdef WELLSPRING_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // An EWMH window manager keeps this property on the root window for as long as it runs.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                  &count, &after, &data) == Success &&
               type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
#else
  (void)window;
  return true;
#endif
}

bool X11WindowSize(SDL_Window* window, int* w, int* h) {
#ifdef WELLSPRING_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
  *w = attributes.width;
  *h = attributes.height;
  return true;
#else
  (void)window, (void)w, (void)h;
  return false;
#endif
}

}  // namespace ws
