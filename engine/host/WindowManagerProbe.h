// Asks the desktop whether a window manager runs beside the game. Fullscreen is a request to the
// window manager: on a bare X server (a kiosk, a test display) nobody answers it, SDL believes the
// window covers the display while it keeps its old size, and the game draws a zoomed corner of
// itself. The window host then makes the window cover the display itself.
#pragma once

struct SDL_Window;

namespace ws {

// False only when the window is on X11 and no window manager has announced itself there (the
// root window's _NET_SUPPORTING_WM_CHECK); true elsewhere and when it cannot tell.
bool HasWindowManager(SDL_Window* window);
// The window's size as the X server has it (which SDL's own idea of it can differ from when a
// fullscreen request went unanswered); false when the window is not on X11.
bool X11WindowSize(SDL_Window* window, int* w, int* h);

}  // namespace ws
