// The upload job with the held storage client, on a stand-in event thread.
// The client reaches no server here: its endpoint is a closed port on
// 127.0.0.1 or one that never answers (the successful copy is the window
// test's).
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/log.h"
#include "platform/unique_fd.h"
#include "result_dialogs.h"
#include "support.h"
#include "upload/deployment.h"
#include "upload/upload_job.h"

namespace {

// Each job folder's last component is this key path, and the printed command must end with it
// after the remote prefix.
const std::string keyPath = "6d1f0c2b-3a4e-4f5d-8b6c-7e8f9a0b1c2d";
// The two keys are distinctive strings, so a substring search over stdout or a child's command
// line shows whether either one leaked.
const std::string accessKey = "KVRTK_0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const std::string secretKey = "5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9";

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // Binding the zeroed address asks the kernel for a free ephemeral port on loopback, and
  // getsockname reads back which one it picked.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  // Closing the socket leaves the port with no listener, so a connection to it is refused instead
  // of waiting.
  close(s);
  return ntohs(a.sin_port);
}

// A socket on 127.0.0.1 that takes connections into its backlog and never
// answers them.
struct ListeningServer {
  // SOCK_CLOEXEC closes the listener across exec, so the client process that the job spawns does
  // not hold it open after the test closes it.
  platform::UniqueFd fd{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  std::string endpoint;
  ListeningServer() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The kernel completes handshakes into the backlog of 64 without any accept, so a client
    // connects and then waits for a reply that never comes.
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd.get(), 64) != 0 ||
        getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      // On any failure the fd is reset and so tests false, which is what the tests'
      // ASSERT_TRUE(server.fd) checks; endpoint stays empty.
      fd.reset();
      return;
    }
    endpoint = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }
};

// SetUp points the endpoint at a refused port and sets both keys; TearDown unsets all three, so no
// variable outlives a test.
class UploadJob : public testing::Test {
 protected:
  void SetUp() override {
    endpoint = "http://127.0.0.1:" + std::to_string(closedPort());
    // Overwrite is 1, so a value left by an earlier case is replaced.
    // MissingKeysAreNamedAndNoClientStarts calls SetUp again per case for this reason.
    setenv("SLIVENTA_ENDPOINT", endpoint.c_str(), 1);
    setenv("SLIVENTA_ACCESS_KEY", accessKey.c_str(), 1);
    setenv("SLIVENTA_SECRET_KEY", secretKey.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"SLIVENTA_ENDPOINT", "SLIVENTA_ACCESS_KEY", "SLIVENTA_SECRET_KEY"}) unsetenv(name);
  }
  std::string endpoint;
};

// Splits on newlines. A trailing newline adds no empty element, and empty text gives an empty
// vector.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// What one job left behind: captured stdout, stderr split by logLines, the bar's value, the open
// custom dialogs, and how often onDone ran.
struct JobRun {
  std::string out;
  std::vector<std::string> log;
  double progress = 0;
  std::vector<OpenDialog> dialogs;
  int doneCalls = 0;
};

JobRun runJob(const std::string& localPath) {
  JobWidgets widgets;
  // Starting at 0.5 means a later reading of 0 shows that the job itself set the bar.
  widgets.progress->setValue(0.5);
  JobRun run;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Both captures are read as soon as upload returns, so the checks rely on the job, onDone
  // included, having written everything by then.
  upload::upload(localPath, keyPath, widgets.progress, widgets.window, [&run] {
    ++run.doneCalls;
    platform::logLine("onDone");
  });
  run.log = logLines(testing::internal::GetCapturedStderr());
  run.out = testing::internal::GetCapturedStdout();
  // Widgets are read on the event thread, as result_dialogs.h requires.
  widgets.loop.call([&] {
    run.progress = widgets.progress->value();
    run.dialogs = openDialogs(widgets.window);
    return 0;
  });
  return run;
}

std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
  // Takes the last n elements, or all of them when there are fewer. min keeps the start iterator
  // from passing begin: with a size of 2 and n of 4, the whole vector comes back.
  return {v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end()};
}

// The text after " ERROR " of the last error line in the traces.
std::string lastErrorText(const std::vector<std::string>& out) {
  std::string text;
  for (const std::string& line : out) {
    // Later matches overwrite earlier ones, so the last error line wins. 7 is the length of "
    // ERROR ". With no match the result is empty.
    if (auto at = line.find(" ERROR "); at != std::string::npos) text = line.substr(at + 7);
  }
  return text;
}

// OpenDialog's defaulted == also compares contentSize, so this expects the dialog's content area
// to equal a value-initialized Vec.
OpenDialog errorDialog(const std::string& message) { return {"Error", "OK", {message}, {}}; }

// A job over a folder with one playlist that refused its settings: the
// counts traced, the reason logged and shown, no client and no tool copy.
void expectSettingsRefused(const JobRun& run, const std::string& job, const std::string& why) {
  // The counts are printed before the settings are refused, so a refusal still shows one playlist
  // and no segments.
  EXPECT_EQ(run.out, "上传到Ucloud\nlocalPath: " + job + "\nkeyPath: " + keyPath +
                         "\nTotal .ts files: 0\nTotal .m3u8 files: 1\nTotal files: 1\n");
  // The refusal is logged once, and onDone follows it as the last line.
  EXPECT_EQ(run.log, (std::vector<std::string>{"上传失败: " + why, "onDone"}));
  EXPECT_EQ(run.dialogs, std::vector<OpenDialog>{errorDialog("❌ 上传失败\n" + why)});
  EXPECT_EQ(run.doneCalls, 1);
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

// A child process of this one as every local user sees it, and its
// environment.
struct ChildView {
  std::vector<std::string> args;
  std::vector<std::string> environment;
};

// /proc cmdline and environ separate their items with NUL. getline on '\0' splits them, and a
// trailing NUL adds no empty item. A file that cannot be read gives an empty vector.
std::vector<std::string> nulSeparated(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> items;
  for (std::string item; std::getline(in, item, '\0');) items.push_back(item);
  return items;
}

std::vector<ChildView> childProcesses() {
  std::vector<ChildView> children;
  std::error_code ec;
  // The error_code overload makes a failure to list /proc yield no children instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string pid = entry.path().filename();
    // Only numeric entries are processes. Names such as self or sys are passed over.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The parent's pid is the second field after the name, which ends in ")".
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    // Only direct children of the test process are kept. Example: for stat text "812 (a b) S 77
    // ...", rfind finds the last ')', so state is "S" and parent is 77. A process that exits first
    // leaves empty text; rfind then gives npos, npos+1 wraps to 0, the read fails and the entry is
    // skipped.
    if (!(fields >> state >> parent) || parent != getpid()) continue;
    children.push_back({nulSeparated(entry.path() / "cmdline"), nulSeparated(entry.path() / "environ")});
  }
  return children;
}

}  // namespace

TEST_F(UploadJob, AnUnreachableEndpointIsTracedAndShowsTheClientsLastError) {
  std::string job = makeTestDir("failed copy/" + keyPath);
  writeFile(job + "/playlist.m3u8", "#EXTM3U\n");
  writeFile(job + "/00000000.ts", "segment");
  // This file is not media: the totals below count 2 files, yet the recursive copy takes the whole
  // folder and reports three failures.
  writeFile(job + "/notes.txt", "copied too");

  JobRun run = runJob(job);

  ASSERT_FALSE(run.log.empty());
  std::string toolPath = run.log[0].substr(std::string("do3riz path: ").size());
  std::vector<std::string> out = lines(run.out);
  // Seven fixed lines (three headers, three totals, the command) and at least one line of client
  // output.
  ASSERT_GE(out.size(), 8u);
  // The keys reach the client through its environment, never its command line.
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 7),
            (std::vector<std::string>{"上传到Ucloud", "localPath: " + job, "keyPath: " + keyPath,
                                      "Total .ts files: 1", "Total .m3u8 files: 1", "Total files: 2",
                                      toolPath + " cp " + job + " us3://kovrel-live/replay/" + keyPath +
                                          " -r --parallel 20 --endpoint " + endpoint}));
  EXPECT_EQ(run.out.find(accessKey), std::string::npos);
  EXPECT_EQ(run.out.find(secretKey), std::string::npos);

  // The client's three failures reach the traces; nothing counts as done.
  std::size_t errorLines = std::count_if(out.begin(), out.end(), [](const std::string& l) {
    return l.find(" ERROR failed to upload ") != std::string::npos;
  });
  EXPECT_EQ(errorLines, 3u) << run.out;
  EXPECT_NE(run.out.find("Uploaded: 0, Failed: 3, Total Size: 0 B, Speed: 0 B/s\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Upload completed!"), std::string::npos);
  EXPECT_EQ(run.progress, 0);

  // The operator learns why, in the client's own words.
  std::string why = lastErrorText(out);
  // rfind with position 0 returning 0 is a starts-with test.
  EXPECT_EQ(why.rfind("failed to upload " + job + "/", 0), 0u) << why;
  EXPECT_NE(why.find("127.0.0.1"), std::string::npos) << why;
  EXPECT_EQ(run.dialogs, std::vector<OpenDialog>{errorDialog("❌ 上传失败\n" + why)});

  EXPECT_EQ(run.log[0], "do3riz path: " + toolPath);
  // onDone runs after the failure is logged, and the cleanup of the temporary files comes after
  // onDone.
  EXPECT_EQ(tail(run.log, 4),
            (std::vector<std::string>{"Command finished with error: exit status 1", "上传失败: " + why, "onDone",
                                      "Cleaned up Do3riz temporary files."}));
  EXPECT_EQ(run.doneCalls, 1);
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST_F(UploadJob, AnEmptyJobFolderStillRunsTheClientButNeverShowsAResult) {
  std::string job = makeTestDir("empty/" + keyPath);
  JobRun run = runJob(job);

  std::vector<std::string> out = lines(run.out);
  ASSERT_GE(out.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(out.begin() + 3, out.begin() + 6),
            (std::vector<std::string>{"Total .ts files: 0", "Total .m3u8 files: 0", "Total files: 0"}));
  EXPECT_NE(run.out.find("Uploaded: 0, Failed: 0, Total Size: 0 B, Speed: 0 B/s\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Progress:"), std::string::npos);
  EXPECT_EQ(run.out.find("Upload completed!"), std::string::npos);
  // With nothing sent and the summary counting 0 files, the bar stays at 0 and the summary itself
  // is shown as the failure.
  EXPECT_EQ(run.progress, 0);
  // The client ended well and wrote no error: its summary says what happened.
  std::string summary = "0 files are being uploaded, 0 Successed, 0 Failed,Size: 0 B";
  EXPECT_EQ(run.dialogs, std::vector<OpenDialog>{errorDialog("❌ 上传失败\n" + summary)});
  EXPECT_EQ(tail(run.log, 3), (std::vector<std::string>{"上传失败: " + summary, "onDone",
                                                        "Cleaned up Do3riz temporary files."}));
  EXPECT_EQ(run.doneCalls, 1);
}

TEST_F(UploadJob, AJobFolderThatIsGoneShowsAnErrorAndStartsNoClient) {
  // Only the parent folder is made, so the job folder does not exist and counting fails at lstat
  // before any client starts.
  std::string job = makeTestDir("gone") + "/" + keyPath;
  JobRun run = runJob(job);

  EXPECT_EQ(run.out, "上传到Ucloud\nlocalPath: " + job + "\nkeyPath: " + keyPath + "\n");
  std::string error = "lstat " + job + ": No such file or directory";
  EXPECT_EQ(run.log, (std::vector<std::string>{"Error counting media files: " + error, "onDone"}));
  EXPECT_EQ(run.dialogs, (std::vector<OpenDialog>{{"Error", "OK", {"读取切片目录出错！\n" + error}, {}}}));
  EXPECT_EQ(run.progress, 0);
  EXPECT_EQ(run.doneCalls, 1);
  EXPECT_EQ(toolFolders(), std::vector<std::string>{});
}

TEST_F(UploadJob, MissingKeysAreNamedAndNoClientStarts) {
  struct Case {
    std::vector<const char*> unset;
    std::vector<const char*> empty;
    std::string missing;
  };
  // An unset variable and an empty one are both reported as missing. The names come in a fixed
  // order, access key before secret key, joined by ", ".
  const std::vector<Case> cases = {
      {{"SLIVENTA_ACCESS_KEY"}, {}, "SLIVENTA_ACCESS_KEY"},
      {{}, {"SLIVENTA_SECRET_KEY"}, "SLIVENTA_SECRET_KEY"},
      {{"SLIVENTA_SECRET_KEY"}, {"SLIVENTA_ACCESS_KEY"}, "SLIVENTA_ACCESS_KEY, SLIVENTA_SECRET_KEY"},
      {{"SLIVENTA_ACCESS_KEY", "SLIVENTA_SECRET_KEY"}, {}, "SLIVENTA_ACCESS_KEY, SLIVENTA_SECRET_KEY"},
  };
  std::string job = makeTestDir("no keys/" + keyPath);
  writeFile(job + "/playlist.m3u8", "#EXTM3U\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // Restores all three variables, since the previous case unset or emptied some of them.
    SetUp();
    for (const char* name : c.unset) unsetenv(name);
    for (const char* name : c.empty) setenv(name, "", 1);
    JobRun run = runJob(job);

    expectSettingsRefused(run, job, "未设置 " + c.missing);
  }
}

TEST_F(UploadJob, TheClientsOwnWordsOnABadEndpointReachTheDialog) {
  // The client refuses these on its error stream, with its usage text after.
  struct Case {
    std::string endpoint;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"host ", "do3riz: --endpoint must not contain white space"},
      {"ftp://x", "do3riz: --endpoint must be a host name or an http(s):// address"},
      {"http://", "do3riz: --endpoint names no host"},
      {"https://h?x=1", "do3riz: --endpoint must not hold a query ('?')"},
      {"host/path", "do3riz: --endpoint must be a host name or an http(s):// address"},
  };
  // One playlist is enough for the client to run and reject the endpoint. Exit status 2 marks a
  // usage error, and its first error line becomes the reason.
  std::string job = makeTestDir("bad endpoint/" + keyPath);
  writeFile(job + "/playlist.m3u8", "#EXTM3U\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    setenv("SLIVENTA_ENDPOINT", c.endpoint.c_str(), 1);
    JobRun run = runJob(job);

    // run.out holds the captured stdout, and the usage text must appear there.
    EXPECT_NE(run.out.find("usage: do3riz cp"), std::string::npos) << run.out;
    EXPECT_EQ(run.dialogs, std::vector<OpenDialog>{errorDialog("❌ 上传失败\n" + c.error)});
    EXPECT_EQ(tail(run.log, 4),
              (std::vector<std::string>{"Command finished with error: exit status 2", "上传失败: " + c.error, "onDone",
                                        "Cleaned up Do3riz temporary files."}));
    EXPECT_EQ(run.progress, 0);
    EXPECT_EQ(run.doneCalls, 1);
    EXPECT_EQ(toolFolders(), std::vector<std::string>{});
  }
}

TEST_F(UploadJob, SettingsWithControlCharactersAreNamedNeverShownAndNothingIsSent) {
  // A server that would see any connection the job made.
  ListeningServer server;
  ASSERT_TRUE(server.fd);
  // Non-blocking, so the accept after the loop returns at once. EAGAIN there proves no case ever
  // queued a connection.
  fcntl(server.fd.get(), F_SETFL, O_NONBLOCK);
  const std::string listening = server.endpoint;

  struct Case {
    std::string access, secret, endpoint;
    std::string named;
  };
  // CR, LF, TAB, DEL and the other control bytes below count as control characters. Only the
  // variable names are reported, never their values.
  const std::string injected = "\r\nX-Injected: 1";
  const std::vector<Case> cases = {
      {accessKey + injected, secretKey, listening, "SLIVENTA_ACCESS_KEY"},
      {accessKey, secretKey + "\n", listening, "SLIVENTA_SECRET_KEY"},
      {accessKey, "\t" + secretKey, listening, "SLIVENTA_SECRET_KEY"},
      {accessKey, secretKey + "\x7f", listening, "SLIVENTA_SECRET_KEY"},
      {accessKey, secretKey, listening + injected, "SLIVENTA_ENDPOINT"},
      {accessKey + "\x1b", secretKey + "\x01", listening + "\x1f", "SLIVENTA_ACCESS_KEY, SLIVENTA_SECRET_KEY, SLIVENTA_ENDPOINT"},
  };
  std::string job = makeTestDir("controls/" + keyPath);
  writeFile(job + "/playlist.m3u8", "#EXTM3U\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    setenv("SLIVENTA_ACCESS_KEY", c.access.c_str(), 1);
    setenv("SLIVENTA_SECRET_KEY", c.secret.c_str(), 1);
    setenv("SLIVENTA_ENDPOINT", c.endpoint.c_str(), 1);
    JobRun run = runJob(job);

    expectSettingsRefused(run, job, "设置含有控制字符: " + c.named);
  }
  EXPECT_LT(accept(server.fd.get(), nullptr, nullptr), 0);
  EXPECT_EQ(errno, EAGAIN);
}

TEST_F(UploadJob, TheKeysStandInTheClientsEnvironmentNotOnItsCommandLine) {
  // A server that takes connections into its backlog and never answers holds
  // the client at its requests until the socket closes.
  ListeningServer listening;
  ASSERT_TRUE(listening.fd);
  platform::UniqueFd& server = listening.fd;
  setenv("SLIVENTA_ENDPOINT", listening.endpoint.c_str(), 1);

  std::string job = makeTestDir("held/" + keyPath);
  writeFile(job + "/playlist.m3u8", "#EXTM3U\n");
  writeFile(job + "/00000000.ts", "segment");
  JobRun run;
  // runJob blocks until the job ends, so it runs on a second thread while this one polls /proc for
  // the client.
  std::thread worker([&] { run = runJob(job); });

  std::vector<ChildView> children;
  bool clientRan = waitUntil([&] {
    children = childProcesses();
    return std::any_of(children.begin(), children.end(), [](const ChildView& c) {
      return !c.args.empty() && c.args[0].ends_with("/do3riz-linux");
    });
  });
  // Resets the held connections and closes: the requests fail, the job ends.
  fcntl(server.get(), F_SETFL, O_NONBLOCK);
  for (int held; (held = accept(server.get(), nullptr, nullptr)) >= 0;) {
    // Linger on with a zero timeout makes close send a reset, so the client's pending request
    // fails at once.
    linger reset{1, 0};
    setsockopt(held, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(held);
  }
  // Closing the listener makes any further connection attempt from the client get refused, so the
  // job can end.
  server.reset();
  // The worker must be joined before any ASSERT can return, because destroying a joinable
  // std::thread calls std::terminate.
  worker.join();
  // Checked once the job has ended: it captures the test's output.
  ASSERT_TRUE(clientRan);
  for (const ChildView& child : children) {
    std::string cmdline;
    // The arguments are joined with spaces, so a key split across arguments is still not found
    // unless it is contiguous.
    for (const std::string& arg : child.args) cmdline += arg + " ";
    EXPECT_EQ(cmdline.find(accessKey), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find(secretKey), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("--accesskey"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("--secretkey"), std::string::npos) << cmdline;
    if (!child.args.empty() && child.args[0].ends_with("/do3riz-linux")) {
      // The client must receive both keys, under its own variable names, in its environment.
      EXPECT_NE(std::find(child.environment.begin(), child.environment.end(), "DO3RIZ_ACCESS_KEY=" + accessKey),
                child.environment.end());
      EXPECT_NE(std::find(child.environment.begin(), child.environment.end(), "DO3RIZ_SECRET_KEY=" + secretKey),
                child.environment.end());
    }
  }

  EXPECT_EQ(run.doneCalls, 1);
  EXPECT_EQ(run.out.find(accessKey), std::string::npos);
  EXPECT_EQ(run.out.find(secretKey), std::string::npos);
  // The reset ends the job with exactly one result dialog. Its text depends on how the client
  // words the reset, so only the count is checked.
  EXPECT_EQ(run.dialogs.size(), 1u);
}

TEST(JudgeUpload, SuccessNeedsACleanEndNoFailureAndEveryCountedFileSent) {
  // Sketched by the cases below: a verdict succeeds only with no wait error, no error line, no
  // skipped file, and a success count of at least fileCount, so five of five passes against four
  // counted files.
  const upload::UploadStats four{4, 0, "1.72 MB", "74.05 MB/s", "0.85"};
  const upload::UploadStats fiveOfFive{5, 0, "1.72 MB", "74.05 MB/s", "0.85"};
  const upload::UploadStats fourOfFive{4, 1, "1.20 MB", "", ""};
  const upload::UploadStats threeOfThree{3, 0, "1.20 MB", "", ""};
  // When an error line exists, it is the failure text ahead of the wait error. "exit status 1" is
  // never shown while this line is present.
  const std::string error = "failed to upload /j/00000001.ts: HTTP 403 (AccessDenied)";
  const std::string summary = "5 files are being uploaded, 4 Successed, 1 Failed,Size: 1.20 MB";
  // A skipped-file line fails an otherwise clean run and becomes the failure text, even though
  // five successes cover the five counted files.
  const std::string skipped = "skipped /j/00000002.ts: a symbolic link that leads nowhere";
  const std::string usage = "do3riz: --endpoint must not contain white space";
  struct Case {
    const char* name;
    upload::UploadOutput output;
    double fileCount;
    std::string waitError;
    std::optional<upload::UploadStats> result;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"every file arrived", {four, summary, "", {}}, 4, "", four, ""},
      {"a Thumbs.db beside the package arrived too", {fiveOfFive, summary, "", {}}, 4, "", fiveOfFive, ""},
      {"a refused segment, an extra file in its place", {fourOfFive, summary, error, {}}, 4, "exit status 1",
       std::nullopt, error},
      {"a summary that passed, then the client failed", {four, summary, error, {}}, 4, "exit status 1", std::nullopt,
       error},
      {"a client that failed without an error line", {four, summary, "", {}}, 4, "exit status 3", std::nullopt,
       "exit status 3"},
      {"a usage error", {std::nullopt, "", usage, {}}, 4, "exit status 2", std::nullopt, usage},
      {"a killed client", {}, 4, "signal: killed", std::nullopt, "signal: killed"},
      {"fewer successes than counted files", {threeOfThree, summary, "", {}}, 4, "", std::nullopt, summary},
      // Three segments, a playlist and a dangling link named like a segment
      // counted; the client sent the four and a Thumbs.db.
      {"a counted file passed over", {fiveOfFive, summary, "", {skipped}}, 5, "", std::nullopt, skipped},
      {"an empty job folder", {upload::UploadStats{}, summary, "", {}}, 0, "", std::nullopt, summary},
      {"a summary count too large", {std::nullopt, summary, "", {}}, 4, "", std::nullopt, summary},
      {"a client that wrote nothing", {}, 4, "", std::nullopt, "exit status 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // fileCount is the job's count of media files. An empty folder counts 0, and even a clean
    // summary with 0 successes fails, showing the summary.
    upload::UploadVerdict verdict = upload::judgeUpload(c.output, c.fileCount, c.waitError);
    EXPECT_EQ(verdict.result, c.result);
    EXPECT_EQ(verdict.failure, c.failure);
  }
}
