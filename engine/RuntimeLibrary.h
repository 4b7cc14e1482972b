// A shared library opened when it is first needed (dlopen) instead of with the program.
//
// Every library the program links is mapped, relocated and initialised before `main`, with all
// the libraries it pulls in, whether the run uses it or not: SDL_mixer with its decoders,
// synthesisers and sound-server clients costs ~3.5 ms of every start, libcrypto ~1.5 ms,
// libcurl ~40 libraries. A user of such a library keeps a table of the few functions it calls,
// typed from the library's own header, and fills it once:
//
//   struct MixerApi { decltype(&Mix_OpenAudio) openAudio = nullptr; ... };
//   RuntimeLibrary lib = RuntimeLibrary::Open("libSDL2_mixer-2.0.so.0", "SDL_mixer");
//   bool ok = lib.Resolve("Mix_OpenAudio", &api.openAudio) && ...;  // else lib.Error() says why
//
// `decltype(&F)` takes only the type: the program keeps no link to the library, so `ldd` does
// not show it. Such a library is a run-time dependency all the same; docs/engine.md lists them
// for packaging. A library once opened stays loaded for the rest of the run (its functions may
// be in use on any thread).
#pragma once

#include <string>

namespace ws {

class RuntimeLibrary {
 public:
  // Opens `file` (a soname such as "libcurl.so.4"); `name` is how messages call it. Every
  // symbol is bound at once (RTLD_NOW): a library that lacks one of its own dependencies fails
  // here, with dlerror's words, rather than at a call later. Thread-safe; opening an already
  // loaded library (a test that links it) returns that one.
  static RuntimeLibrary Open(const char* file, const char* name);

  bool Ok() const { return handle_ != nullptr && error_.empty(); }
  // Why the library or one of its functions is missing, in words for a log line; empty when Ok.
  const std::string& Error() const { return error_; }

  // Finds `symbol` and stores it in `*out`; false (and Error() names the function) when the
  // library is not open or does not have it.
  template <typename F>
  bool Resolve(const char* symbol, F* out) {
    *out = reinterpret_cast<F>(Find(symbol));
    return *out != nullptr;
  }

 private:
  void* Find(const char* symbol);

  void* handle_ = nullptr;
  std::string name_;
  std::string error_;
};

}  // namespace ws
