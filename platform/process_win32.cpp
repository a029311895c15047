#include <algorithm>
#include <chrono>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/closing.h"
#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/win32_support.h"

namespace platform {

struct ChildProcess::Native {
  UniqueHandle pipeWriteEnd;
  // STD_OUTPUT_HANDLE, STD_ERROR_HANDLE or bothOutputStreams once a pipe is made
  DWORD pipedStream = 0;
  static constexpr DWORD bothOutputStreams = 1;
  UniqueHandle process;
};

namespace {

// The children started and not yet waited for, so that closing the tool can
// end them. A handle stays listed, and so open, until its owner has seen the
// child end and taken it off the list.
std::mutex liveMutex;
std::vector<HANDLE> liveChildren;
bool childrenEnded = false;  // endLiveChildren has run: nothing starts any more

// The job object every child is put in: it ends them all when this process
// ends, however it ends, as the last handle to the job closes with it.
HANDLE childrenJob() {
  static HANDLE job = [] {
    HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (made && !::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      ::CloseHandle(made);
      made = nullptr;
    }
    return made;
  }();
  return job;
}

// The null device, inheritable, for the streams that are not piped.
UniqueHandle openNullDevice() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return UniqueHandle(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, 0, nullptr));
}

PipeResult makePipe(UniqueHandle& ownedWriteEnd) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return {ReadStream(), describeLastError("pipe")};
  UniqueHandle ownedRead(readEnd);
  ownedWriteEnd.reset(writeEnd);
  // Inheritable, yet only the child it is listed for gets it: see start().
  if (!::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
    return {ReadStream(), describeLastError("pipe")};
  return {makeHandleReadStream(std::move(ownedRead)), ""};
}

// This process's environment with the given variables set over it, as the
// block CreateProcessW takes: "NAME=value" entries sorted by name without
// regard to case, each ended by a null, and one more null at the end.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& overrides) {
  auto nameOf = [](std::wstring_view entry) {
    // Names such as "=C:" (a drive's current folder) begin with '='.
    return entry.substr(0, entry.find(L'=', 1));
  };
  auto sameName = [](std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
  };
  std::vector<std::wstring> given;
  for (const auto& [name, value] : overrides) given.push_back(toWide(name + "=" + value));

  std::vector<std::wstring> entries;
  if (wchar_t* inherited = ::GetEnvironmentStringsW()) {
    for (const wchar_t* e = inherited; *e; e += std::wstring_view(e).size() + 1) {
      std::wstring_view entry(e);
      bool replaced = std::any_of(given.begin(), given.end(),
                                  [&](const std::wstring& g) { return sameName(nameOf(g), nameOf(entry)); });
      if (!replaced) entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(inherited);
  }
  entries.insert(entries.end(), given.begin(), given.end());
  std::stable_sort(entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
    std::wstring_view na = nameOf(a), nb = nameOf(b);
    return ::CompareStringOrdinal(na.data(), static_cast<int>(na.size()), nb.data(), static_cast<int>(nb.size()),
                                  TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& e : entries) {
    block += e;
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// The attribute list that lets the child inherit exactly these handles.
class HandleList {
 public:
  explicit HandleList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    buffer_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
      error_ = describeLastError("exec: attribute list");
      return;
    }
    list_ = list;
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                     handles_.size() * sizeof(HANDLE), nullptr, nullptr))
      error_ = describeLastError("exec: attribute list");
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  ~HandleList() {
    if (list_) ::DeleteProcThreadAttributeList(list_);
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }
  const std::string& error() const { return error_; }

 private:
  std::vector<HANDLE> handles_;
  std::vector<char> buffer_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  std::string error_;
};

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> args)
    : args_(std::move(args)), native_(std::make_unique<Native>()) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (native_ && native_->process) wait();
    args_ = std::move(other.args_);
    workingDir_ = std::move(other.workingDir_);
    env_ = std::move(other.env_);
    native_ = std::move(other.native_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (native_ && native_->process) wait();
}

PipeResult ChildProcess::pipeStderr() {
  native_->pipedStream = STD_ERROR_HANDLE;
  return makePipe(native_->pipeWriteEnd);
}

PipeResult ChildProcess::pipeStdout() {
  native_->pipedStream = STD_OUTPUT_HANDLE;
  return makePipe(native_->pipeWriteEnd);
}

PipeResult ChildProcess::pipeOutput() {
  native_->pipedStream = Native::bothOutputStreams;
  return makePipe(native_->pipeWriteEnd);
}

std::string ChildProcess::start() {
  if (args_.empty()) return "exec: no command";
  if (native_->process) return "exec: already started";
  // Ours must go whatever happens, so that the reader sees the end of the
  // stream when the child (the only other holder) ends.
  UniqueHandle pipeWriteEnd = std::move(native_->pipeWriteEnd);

  // The child's standard streams, but the piped one, lead nowhere.
  UniqueHandle null = openNullDevice();
  if (!null) return describeLastError("open NUL");

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = null.get();
  info.StartupInfo.hStdOutput = null.get();
  info.StartupInfo.hStdError = null.get();
  std::vector<HANDLE> inherited{null.get()};
  if (pipeWriteEnd) {
    if (native_->pipedStream != STD_ERROR_HANDLE) info.StartupInfo.hStdOutput = pipeWriteEnd.get();
    if (native_->pipedStream != STD_OUTPUT_HANDLE) info.StartupInfo.hStdError = pipeWriteEnd.get();
    inherited.push_back(pipeWriteEnd.get());
  }
  HandleList handleList(inherited);
  if (!handleList.error().empty()) return handleList.error();
  info.lpAttributeList = handleList.get();

  std::wstring program = toWide(args_[0]);
  std::wstring commandLine = toWide(buildCommandLine(args_));
  std::wstring dir = toWide(workingDir_);
  std::wstring environment = env_.empty() ? std::wstring() : environmentBlock(env_);
  PROCESS_INFORMATION started{};
  HANDLE job = childrenJob();
  // Started, put in the job before it runs a single instruction, and listed
  // in one step, so that closing the tool finds it.
  std::unique_lock lock(liveMutex);
  if (childrenEnded) {
    lock.unlock();
    waitForProcessEnd();
  }
  BOOL ok = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                                 CREATE_SUSPENDED,
                             env_.empty() ? nullptr : environment.data(), dir.empty() ? nullptr : dir.c_str(),
                             &info.StartupInfo, &started);
  if (!ok) return describeLastError("fork/exec " + args_[0]);
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  // Outside a job the child still runs; it then outlives a killed tool only.
  if (job) ::AssignProcessToJobObject(job, process.get());
  if (::ResumeThread(thread.get()) == DWORD(-1)) {
    std::string error = describeLastError("fork/exec " + args_[0]);
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), INFINITE);
    return error;
  }
  liveChildren.push_back(process.get());
  native_->process = std::move(process);
  return "";
}

std::string ChildProcess::wait() {
  if (!native_ || !native_->process) return "exec: not started";
  UniqueHandle process = std::move(native_->process);
  DWORD waited = ::WaitForSingleObject(process.get(), INFINITE);
  std::string waitError = waited == WAIT_OBJECT_0 ? "" : describeLastError("wait");
  {
    std::lock_guard lock(liveMutex);
    std::erase(liveChildren, process.get());
  }
  if (!waitError.empty()) return waitError;
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code)) return describeLastError("wait");
  return code == 0 ? "" : "exit status " + std::to_string(code);
}

void endLiveChildren() {
  // Killed outright, as on POSIX; a running program's file could not be
  // removed at all.
  std::lock_guard lock(liveMutex);
  childrenEnded = true;
  for (HANDLE child : liveChildren) ::TerminateProcess(child, 1);
  // An owner that saw its child end waits for this lock before it closes the
  // handle, so every handle here stays valid.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (HANDLE child : liveChildren) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    ::WaitForSingleObject(child, static_cast<DWORD>(std::max<long long>(left.count(), 0)));
  }
}

}  // namespace platform
