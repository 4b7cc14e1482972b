// What the window benchmarks share: running the benchmark again as a child process and
// collecting what it prints (each start is measured in a fresh process, so no cache or thread of
// one run helps the next), the monotonic clock, and the --renderer option. Linux only
// (posix_spawn, pipes).
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/host/WindowHost.h"  // RendererChoice

extern char** environ;

namespace ws::bench {

inline double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// --renderer software|gpu|auto (anything else: auto).
inline RendererChoice ParseRenderer(const std::string& name) {
  if (name == "software") return RendererChoice::Software;
  if (name == "gpu") return RendererChoice::Accelerated;
  return RendererChoice::Auto;
}

// Starts `self` with `args`, waits for it and returns its standard output (empty when it could
// not be started). `spawnedAt`, when given, gets the monotonic time just before the start.
inline std::string RunChild(const std::string& self, std::vector<std::string> args, double* spawnedAt = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv{const_cast<char*>(self.c_str())};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (spawnedAt) *spawnedAt = MonotonicSeconds();
  int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  if (rc == 0) waitpid(pid, nullptr, 0);
  return out;
}

}  // namespace ws::bench
