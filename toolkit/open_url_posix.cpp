/*
 * Starts xdg-open without waiting for it: posix_spawnp searches PATH, stdin and stdout go to
 * /dev/null, and a detached thread waits for the child so it does not remain a zombie.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/log.h"
#include "toolkit/open_url.h"

extern char** environ;

namespace toolkit {

void openUrl(const std::string& url) {
  // xdg-open from an argument list: the address reaches it as one argument,
  // never through a shell.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    platform::logLine("cannot start xdg-open for " + url);
    return;
  }
  std::thread([pid] {
    int status = 0;
    // waitpid is retried whenever a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace toolkit
