// What only Windows does: its own argument splitting, its temporary folder,
// backslash joins, program files that cannot go while they run, and the
// extended-length form of paths.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "nasty_args.h"
#include "platform/command_line.h"
#include "platform/files.h"
#include "platform/line_scanner.h"
#include "platform/temp_dir.h"
#include "platform/win32_support.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// fs::path reads the wide string as UTF-16, so toUtf8 returns the UTF-8 text the tests compare
// with.
std::string fromWide(const wchar_t* w) { return toUtf8(fs::path(w)); }

}  // namespace

TEST(BuildCommandLine, CommandLineToArgvWSplitsItBackIntoTheSameArguments) {
  // A program path with spaces comes first, because CommandLineToArgvW splits the first token by
  // its own program-name rules rather than the rules for later arguments.
  std::vector<std::string> args{R"(C:\Program Files\Sliventa Temp\ffmpeg_windows.exe)"};
  for (const NastyArg& c : nastyArgs) args.push_back(c.arg);
  int count = 0;
  // The UTF-8 command line is widened through fromUtf8 and split back by the system's parser. The
  // returned array is freed as one block with LocalFree.
  wchar_t** split = ::CommandLineToArgvW(fs::path(fromUtf8(platform::buildCommandLine(args))).c_str(), &count);
  ASSERT_NE(split, nullptr);
  std::vector<std::string> back;
  for (int i = 0; i < count; ++i) back.push_back(fromWide(split[i]));
  ::LocalFree(split);
  EXPECT_EQ(back, args);
}

TEST(TempRoot, IsTheUsersTemporaryFolderAndJoinsWithABackslash) {
  wchar_t buffer[MAX_PATH + 1];
  // GetTempPathW ends the folder with a backslash, and tempRoot must give the same text without
  // it.
  DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  ASSERT_GT(n, 0u);
  std::string reported = fromWide(buffer);
  EXPECT_EQ(platform::tempRoot() + "\\", reported);
  EXPECT_EQ(platform::joinPath(R"(C:\Temp\ffmpeg42)", "ffmpeg_windows.exe"), R"(C:\Temp\ffmpeg42\ffmpeg_windows.exe)");

  platform::TempDirResult made = platform::makeTempDir("ffmpeg");
  ASSERT_EQ(made.error, "");
  // reported already ends in a backslash, so the new folder's path must begin with the temporary
  // folder followed straight by the prefix.
  EXPECT_EQ(made.dir.path().rfind(reported + "ffmpeg", 0), 0u) << made.dir.path();
}

TEST(TempDir, RemovalWhileAChildRunsFromItLeavesTheFolder) {
  platform::TempDirResult made = platform::makeTempDir("sliventa-running");
  ASSERT_EQ(made.error, "");
  std::string dir = made.dir.path();
  // A copy of the test child is written into the folder, so the running program's file lies inside
  // what remove() will try to delete.
  std::string program = platform::joinPath(dir, "args_child 副本.exe");
  std::string bytes = readBytes(argsChild());
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(platform::writeNewFile(program, {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
                                   0755),
            "");

  platform::TempDirResult signals = platform::makeTempDir("sliventa-signals");
  ASSERT_EQ(signals.error, "");
  std::string stop = platform::joinPath(signals.dir.path(), "stop");
  platform::ChildProcess child({program, "--wait-for", stop});
  platform::PipeResult pipe = child.pipeStdout();
  ASSERT_EQ(pipe.error, "");
  ASSERT_EQ(child.start(), "");
  platform::LineScanner scanner(std::move(pipe.readEnd));
  std::vector<std::string> lines;
  // Lines are read until the child says waiting, so removal is tried only once the program is
  // surely running from the folder.
  while (lines.empty() || lines.back() != "waiting") {
    ASSERT_TRUE(scanner.scan());
    lines.emplace_back(scanner.text());
  }

  // remove() leaves the folder with the running program in it but still forgets the path. The
  // folder is therefore removed afterwards through a fresh TempDir built from the saved path.
  made.dir.remove();
  EXPECT_TRUE(fs::exists(fromUtf8(program)));
  EXPECT_EQ(made.dir.path(), "");

  const unsigned char none[] = {0};
  ASSERT_EQ(platform::writeNewFile(stop, {none, 0}, 0644), "");
  // drain takes what remains of the output before the wait.
  scanner.drain();
  EXPECT_EQ(child.wait(), "");
  platform::TempDir(dir).remove();
  EXPECT_FALSE(fs::exists(fromUtf8(dir)));
}

TEST(ChildProcess, AGivenVariableReplacesAnInheritedOneWhateverTheCaseOfItsName) {
  ::SetEnvironmentVariableW(L"SLIVENTA_PLATFORM_CASE", L"inherited");
  struct Case {
    std::string set, asked, expected;
  } cases[] = {
      {"sliventa_platform_case", "SLIVENTA_PLATFORM_CASE", "env:given"},
      {"SLIVENTA_PLATFORM_CASE", "sliventa_platform_case", "env:given"},
      {"SLIVENTA_PLATFORM_OTHER", "SLIVENTA_PLATFORM_CASE", "env:inherited"},
  };
  // The first two cases differ only in the case of the name, and the given value must win either
  // way. An unrelated name leaves the inherited value.
  for (const Case& c : cases) {
    ChildRun run = runChild({argsChild(), "--env", c.asked},
                            [&](platform::ChildProcess& child) { child.setEnv(c.set, "given"); });
    ASSERT_EQ(run.lines.size(), 3u) << c.set;
    EXPECT_EQ(run.lines[2], c.expected) << c.set;
  }
  ::SetEnvironmentVariableW(L"SLIVENTA_PLATFORM_CASE", nullptr);
}

TEST(ToWidePath, AbsolutePathsTakeTheExtendedLengthFormResolvedAsTheOrdinaryOne) {
  // The two 150-character parts make a path of 304 characters, beyond MAX_PATH of 260.
  const std::string deep = "C:\\" + std::string(150, 'a') + "\\" + std::string(150, 'b');
  struct Case {
    std::string path, expected;
  } cases[] = {
      {R"(C:\out\job)", R"(\\?\C:\out\job)"},
      {"C:/out/视频 目录/job", R"(\\?\C:\out\视频 目录\job)"},
      {R"(C:\out\.\x\..\job)", R"(\\?\C:\out\job)"},
      {R"(C:\..\out)", R"(\\?\C:\out)"},
      {R"(C:\out\\job\)", R"(\\?\C:\out\job\)"},
      {R"(\\server\share\x\..\job)", R"(\\?\UNC\server\share\job)"},
      {"//server/share/job", R"(\\?\UNC\server\share\job)"},
      {deep, R"(\\?\)" + deep},
      // Already in a form the system takes as it is.
      {R"(\\?\C:\out\..\job)", R"(\\?\C:\out\..\job)"},
      {R"(\\?\UNC\server\share\job)", R"(\\?\UNC\server\share\job)"},
      {R"(\\.\pipe\sliventa)", R"(\\.\pipe\sliventa)"},
      // Relative to the current folder or drive: as they are.
      {R"(out\job)", R"(out\job)"},
      {"../out/./job", "../out/./job"},
      {"C:out", "C:out"},
      {R"(\out\job)", R"(\out\job)"},
      {"", ""},
  };
  // This fromWide is platform's own, turning the wide result back into UTF-8 for comparison.
  for (const Case& c : cases) EXPECT_EQ(platform::fromWide(platform::toWidePath(c.path)), c.expected) << c.path;
}

TEST(ChildProcess, AChildEndsWhenTheProcessThatStartedItIsKilled) {
  platform::TempDirResult signals = platform::makeTempDir("sliventa-signals");
  ASSERT_EQ(signals.error, "");
  std::string stop = platform::joinPath(signals.dir.path(), "stop");
  // The middle process starts its own child through ChildProcess, and is
  // then ended from outside, as the Task Manager ends a program.
  platform::ChildProcess middle({argsChild(), "--start-and-wait-for", stop});
  platform::PipeResult pipe = middle.pipeStdout();
  ASSERT_EQ(pipe.error, "");
  ASSERT_EQ(middle.start(), "");
  platform::LineScanner scanner(std::move(pipe.readEnd));
  DWORD childId = 0, middleId = 0;
  // Reading stops at the middle process's own pid line, and the child: line must already have
  // arrived, since its id is checked next.
  while (!middleId) {
    ASSERT_TRUE(scanner.scan());
    std::string line(scanner.text());
    if (line.rfind("child:", 0) == 0) childId = std::stoul(line.substr(6));
    if (line.rfind("pid:", 0) == 0) middleId = std::stoul(line.substr(4));
  }
  ASSERT_NE(childId, 0u);
  // Both handles are opened before the kill, so each stays bound to its process even after that
  // process ends.
  HANDLE child = ::OpenProcess(SYNCHRONIZE, FALSE, childId);
  ASSERT_NE(child, nullptr);
  HANDLE killed = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, middleId);
  ASSERT_NE(killed, nullptr);

  ASSERT_TRUE(::TerminateProcess(killed, 9));
  // The grandchild must end within a minute of its starter being terminated. The middle's exit
  // status is then the code given to TerminateProcess.
  EXPECT_EQ(::WaitForSingleObject(child, 60000), WAIT_OBJECT_0);
  scanner.drain();
  EXPECT_EQ(middle.wait(), "exit status 9");

  const unsigned char none[] = {0};
  ASSERT_EQ(platform::writeNewFile(stop, {none, 0}, 0644), "");  // a survivor ends too
  ::CloseHandle(killed);
  ::CloseHandle(child);
}
