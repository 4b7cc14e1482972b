// Which renderer the window draws with, decided before the window exists. A window made
// without SDL_WINDOW_OPENGL is destroyed and made again when an OpenGL renderer is created for
// it (30-45 ms with no window on screen, a visible close and reopen under a window manager), so
// the choice is made once, up front.
//
// OpenGL only pays on a real GPU. Mesa's software OpenGL (llvmpipe, softpipe) costs ~88 MB
// resident (libLLVM alone 54 MB), ~31 threads and about a core at 60 fps, where SDL's own
// software renderer draws the largest board in ~5.5 ms a frame with ~47 MB for the whole game.
// Asking the driver ("llvmpipe" in GL_RENDERER) needs a GL context, which is the very cost
// avoided, so the decision reads what the environment already says:
//   - WELLSPRING_RENDERER=software|gpu|auto forces one (auto, empty or unset: decide);
//   - SDL's dummy/offscreen video drivers have no OpenGL;
//   - LIBGL_ALWAYS_SOFTWARE set (not 0/false), or GALLIUM_DRIVER=llvmpipe|softpipe|swr,
//     makes Mesa draw in software;
//   - no GPU device node (/dev/dri/renderD*, /dev/dri/card*, /dev/nvidia0): nothing but the
//     software rasteriser can be behind OpenGL;
//   - on X11, an X server that offers no direct rendering (none of DRI3, DRI2, NV-GLX: Xvfb,
//     a remote display) hands clients a software OpenGL even with a GPU in the machine.
// Anything else is taken for a GPU. Reading the environment and the device folder costs
// microseconds; the X server is asked (one extra connection, ~1 ms) only when a GPU device
// exists, so a machine without one pays nothing for it.
#pragma once

#include <optional>
#include <string>

namespace ws {

enum class RendererChoice {
  Auto,         // decided from the environment (WELLSPRING_RENDERER, then the probe)
  Software,     // always SDL's software renderer
  Accelerated,  // OpenGL (software only if there is none)
};

// What the decision reads; ReadRendererSignals() fills it from the process and the machine.
struct RendererSignals {
  std::string forced;               // WELLSPRING_RENDERER
  std::string libglAlwaysSoftware;  // LIBGL_ALWAYS_SOFTWARE
  std::string galliumDriver;        // GALLIUM_DRIVER
  std::string videoDriver;          // SDL's video driver: "x11", "wayland", "dummy", ...
  bool gpuDevice = false;           // a GPU device node exists
  std::optional<bool> serverDirect;  // X11 with a GPU device: the server offers DRI3/DRI2/NV-GLX
};

struct RendererDecision {
  bool accelerated = false;
  bool guessed = false;  // read from the machine, not asked for: a wrong guess may be undone
  std::string reason;   // for the log: why this renderer
  std::string warning;  // non-empty when WELLSPRING_RENDERER held something unknown
};

RendererDecision DecideRenderer(RendererChoice option, const RendererSignals& signals);
// Call with SDL's video started (it names the driver).
RendererSignals ReadRendererSignals();
// True when GL_RENDERER (the current context's) names a software rasteriser.
bool IsSoftwareGlRenderer(const std::string& glRenderer);

}  // namespace ws
