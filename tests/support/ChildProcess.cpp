// One child-process runner for the tests that start the game binary.
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ws {

int RunChildProcess(std::vector<std::string> args, const std::string& stderrPath) {
  // The pointers borrow the strings in args, which is taken by value, so they stay valid and
  // writable until execv.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    int err = stderrPath.empty() ? null : open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null >= 0) dup2(null, 1);
    if (err >= 0) dup2(err, 2);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio flush the child
    // inherited from the test program.
    _exit(127);
  }
  if (child < 0) return 127;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ws
