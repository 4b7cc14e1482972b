// Opening a shared library at run time and taking functions from it (engine/RuntimeLibrary.h).
#include "engine/RuntimeLibrary.h"

#include <dlfcn.h>

namespace ws {

RuntimeLibrary RuntimeLibrary::Open(const char* file, const char* name) {
  RuntimeLibrary lib;
  lib.name_ = name;
  lib.handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!lib.handle_) {
    const char* why = dlerror();
    lib.error_ = std::string("cannot load ") + name + " (" + (why ? why : file) + ")";
  }
  return lib;
}

void* RuntimeLibrary::Find(const char* symbol) {
  if (!handle_) return nullptr;
  void* found = dlsym(handle_, symbol);
  if (!found && error_.empty()) error_ = "the " + name_ + " found has no " + symbol;
  return found;
}

}  // namespace ws
