#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/closing.h"
#include "platform/fd_stream.h"
#include "platform/process.h"

extern char** environ;

namespace platform {
namespace {

std::string describe(const std::string& op, int err) { return op + ": " + std::strerror(err); }

// The piped stream when both output streams share the pipe.
constexpr int bothOutputStreams = -2;

// The children started and not yet reaped, so that closing the tool can end
// them. A pid stays listed until its owner has seen the child end, and is
// reaped only after it has left the list: a signal sent under the lock can
// never reach a reused pid.
std::mutex liveMutex;
std::vector<pid_t> liveChildren;
bool childrenEnded = false;  // endLiveChildren has run: nothing starts any more

void forgetChild(pid_t pid) {
  std::lock_guard lock(liveMutex);
  std::erase(liveChildren, pid);
}

// Whether the child has ended; it stays unreaped.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

struct SpawnSettings {
  int pipedStream = -1;
  int pipeFd = -1;
  const std::string* workingDir = nullptr;  // empty: the current folder
  char* const* envp = nullptr;
};

// This process's environment with the given variables set over it, as
// "NAME=value" texts.
std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [n, v] : overrides) replaced = replaced || n == name;
    if (!replaced) env.emplace_back(entry);
  }
  for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
  return env;
}

// Starts the program once; returns 0 or the errno of the failed spawn. The
// stream pipedStream (if any) gets pipeFd, the others the null device.
int spawnOnce(const std::vector<std::string>& args, const SpawnSettings& settings, pid_t* pid) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    bool piped = stream == settings.pipedStream || settings.pipedStream == bothOutputStreams;
    if (piped && settings.pipeFd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, settings.pipeFd, stream);
    } else {
      posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_WRONLY, 0);
    }
  }

  if (settings.workingDir && !settings.workingDir->empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, settings.workingDir->c_str());
  }

  // The child starts with no blocked signals and the default SIGPIPE action,
  // whatever this process has set for itself.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  int err = posix_spawn(pid, argv[0], &actions, &attr, argv.data(), settings.envp ? settings.envp : environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

PipeResult makePipe(UniqueFd& writeEnd) {
  int fds[2];
  // Close-on-exec, so that no other child started meanwhile keeps an end open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {ReadStream(), describe("pipe", errno)};
  writeEnd.reset(fds[1]);
  return {makeFdReadStream(UniqueFd(fds[0])), ""};
}

}  // namespace

struct ChildProcess::Native {
  UniqueFd pipeWriteEnd;
  int pipedStream = -1;  // STDOUT_FILENO, STDERR_FILENO or bothOutputStreams once a pipe is made
  pid_t pid = -1;
};

ChildProcess::ChildProcess(std::vector<std::string> args)
    : args_(std::move(args)), native_(std::make_unique<Native>()) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (native_ && native_->pid > 0) wait();
    args_ = std::move(other.args_);
    workingDir_ = std::move(other.workingDir_);
    env_ = std::move(other.env_);
    native_ = std::move(other.native_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (native_ && native_->pid > 0) wait();
}

PipeResult ChildProcess::pipeStderr() {
  native_->pipedStream = STDERR_FILENO;
  return makePipe(native_->pipeWriteEnd);
}

PipeResult ChildProcess::pipeStdout() {
  native_->pipedStream = STDOUT_FILENO;
  return makePipe(native_->pipeWriteEnd);
}

PipeResult ChildProcess::pipeOutput() {
  native_->pipedStream = bothOutputStreams;
  return makePipe(native_->pipeWriteEnd);
}

std::string ChildProcess::start() {
  if (args_.empty()) return "exec: no command";
  if (native_->pid > 0) return "exec: already started";
  std::vector<std::string> envTexts;
  std::vector<char*> envp;
  SpawnSettings settings{native_->pipedStream, native_->pipeWriteEnd.get(), &workingDir_, nullptr};
  if (!env_.empty()) {
    envTexts = childEnvironment(env_);
    for (auto& e : envTexts) envp.push_back(e.data());
    envp.push_back(nullptr);
    settings.envp = envp.data();
  }
  pid_t pid = -1;
  // Started and listed in one step, so that closing the tool finds it.
  auto spawnListed = [&] {
    std::unique_lock lock(liveMutex);
    if (childrenEnded) {
      lock.unlock();
      waitForProcessEnd();
    }
    int err = spawnOnce(args_, settings, &pid);
    if (err == 0) liveChildren.push_back(pid);
    return err;
  };
  int err = spawnListed();
  // A tool copy written just before may still be open for writing in a child
  // that another thread is starting at this moment; that lasts only until
  // that child's exec, so try again briefly.
  for (int i = 0; err == ETXTBSY && i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    err = spawnListed();
  }
  // The child holds its own copy of the write end; ours must go so that the
  // reader sees the end of the stream when the child ends.
  native_->pipeWriteEnd.reset();
  if (err != 0) return describe("fork/exec " + args_[0], err);
  native_->pid = pid;
  return "";
}

std::string ChildProcess::wait() {
  if (!native_ || native_->pid <= 0) return "exec: not started";
  pid_t pid = std::exchange(native_->pid, -1);
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  forgetChild(pid);
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return describe("wait", errno);
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    return code == 0 ? "" : "exit status " + std::to_string(code);
  }
  if (WIFSIGNALED(status)) return std::string("signal: ") + strsignal(WTERMSIG(status));
  return "wait: unexpected status " + std::to_string(status);
}

void endLiveChildren() {
  // Killed outright, with no grace period: the window has closed, so closing
  // must not wait on a child's own shut-down, and a partly written package
  // is left unfinished rather than looking complete.
  std::unique_lock lock(liveMutex);
  childrenEnded = true;
  for (pid_t pid : liveChildren) ::kill(pid, SIGKILL);
  // The owners reap their children meanwhile; the lock is let go between
  // looks so that they can.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!std::all_of(liveChildren.begin(), liveChildren.end(), hasEnded) &&
         std::chrono::steady_clock::now() < deadline) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lock.lock();
  }
}

}  // namespace platform
