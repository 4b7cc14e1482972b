// The renderer decision and what it reads from the environment; the X11 headers stay in this
// file (their macros would clash with the engine's names).
#include "engine/host/RendererProbe.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#ifdef WELLSPRING_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace ws {
namespace {

// Gathers signals from environment variables, SDL, the device folder and the X server, then weighs
// them in a function that reads nothing but its arguments. That split lets a decision be
// reproduced from a filled-in RendererSignals. A separate check on the driver's own name can later
// overrule a guess, once an OpenGL context exists.
std::string Lower(std::string s) {
  // Taking unsigned char matters: std::tolower is undefined for negative values, which bytes above
  // 127 become where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// /dev/dri/renderD128, /dev/dri/card0 (kernel GPU drivers) or the proprietary NVIDIA node.
bool HasGpuDevice() {
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
  // With the error code, a missing /dev/dri gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

std::optional<bool> ServerOffersDirectRendering() {
#ifdef WELLSPRING_HAVE_X11
  Display* display = XOpenDisplay(nullptr);
  // Could not ask, which differs from a "no": the decision counts only a definite false against
  // the GPU.
  if (!display) return std::nullopt;
  int opcode = 0, event = 0, error = 0;
  bool direct = false;
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(display, name, &opcode, &event, &error)) direct = true;
  XCloseDisplay(display);
  return direct;
#else
  return std::nullopt;
#endif
}

}  // namespace

RendererDecision DecideRenderer(RendererChoice option, const RendererSignals& s) {
  RendererDecision d;
  // The first match wins: the caller's option, then WELLSPRING_RENDERER, then the machine. Forced
  // answers leave guessed false, so the window host keeps the OpenGL they ask for even if it turns
  // out to be a software rasteriser.
  if (option == RendererChoice::Software) return {false, false, "software renderer asked for", ""};
  if (option == RendererChoice::Accelerated) return {true, false, "GPU renderer asked for", ""};
  std::string forced = Lower(s.forced);
  if (forced == "software") return {false, false, "WELLSPRING_RENDERER=software", ""};
  if (forced == "gpu") return {true, false, "WELLSPRING_RENDERER=gpu", ""};
  if (!forced.empty() && forced != "auto")
    d.warning = "WELLSPRING_RENDERER=" + s.forced + " is not software, gpu or auto; choosing by the machine";
  d.accelerated = false;
  d.guessed = true;
  std::string video = Lower(s.videoDriver);
  std::string always = Lower(s.libglAlwaysSoftware);
  std::string gallium = Lower(s.galliumDriver);
  if (video == "dummy" || video == "offscreen" || video == "evdev") {
    d.reason = "the " + video + " video driver has no OpenGL";
  } else if (!always.empty() && always != "0" && always != "false") {
    d.reason = "LIBGL_ALWAYS_SOFTWARE is set: OpenGL would be drawn in software";
  } else if (gallium == "llvmpipe" || gallium == "softpipe" || gallium == "swr") {
    d.reason = "GALLIUM_DRIVER=" + gallium + ": OpenGL would be drawn in software";
  } else if (!s.gpuDevice) {
    d.reason = "no GPU device (/dev/dri, /dev/nvidia0): OpenGL would be drawn in software";
  } else if (video == "x11" && s.serverDirect == false) {
    d.reason = "the X server offers no direct rendering (no DRI3, DRI2 or NV-GLX): OpenGL would be drawn in software";
  } else {
    d.accelerated = true;
    d.reason = "a GPU device is present";
  }
  return d;
}

RendererSignals ReadRendererSignals() {
  RendererSignals s;
  s.forced = Env("WELLSPRING_RENDERER");
  s.libglAlwaysSoftware = Env("LIBGL_ALWAYS_SOFTWARE");
  s.galliumDriver = Env("GALLIUM_DRIVER");
  const char* video = SDL_GetCurrentVideoDriver();
  // SDL returns null while no video driver is running, and a std::string cannot be built from
  // null.
  s.videoDriver = video ? video : "";
  s.gpuDevice = HasGpuDevice();
  // The server is asked only when the answer can still change the decision.
  if (s.gpuDevice && s.videoDriver == "x11" && Lower(s.forced) != "software" && Lower(s.forced) != "gpu")
    s.serverDirect = ServerOffersDirectRendering();
  return s;
}

bool IsSoftwareGlRenderer(const std::string& glRenderer) {
  std::string r = Lower(glRenderer);
  // Searched for anywhere in the lowered name, since drivers add details around it: "llvmpipe
  // (LLVM 15.0.7, 256 bits)" matches.
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (r.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace ws
