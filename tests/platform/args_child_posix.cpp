/*
 * Gives the test child its POSIX view: arguments are argv after the program name, its path is
 * argv[0], and its signal report reads SIGPIPE's disposition and this thread's blocked mask.
 */
#include <unistd.h>

#include <csignal>

#include "args_child.h"

std::vector<std::string> childArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::string ownPath(char** argv) { return argv[0]; }

unsigned long ownPid() { return static_cast<unsigned long>(::getpid()); }

std::vector<std::string> signalReport() {
  struct sigaction action {};
  sigaction(SIGPIPE, nullptr, &action);
  sigset_t blocked;
  sigemptyset(&blocked);
  // With a null new set, SIG_BLOCK changes nothing and only reads the current mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  std::string numbers;
  for (int s = 1; s < NSIG; ++s) {
    // With signals 2 and 5 blocked the line is "blocked:2 5".
    if (sigismember(&blocked, s) == 1) numbers += (numbers.empty() ? "" : " ") + std::to_string(s);
  }
  return {std::string("sigpipe:") + (action.sa_handler == SIG_DFL ? "default" : "other"), "blocked:" + numbers};
}
