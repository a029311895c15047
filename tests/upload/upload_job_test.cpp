// The upload job with the held storage client, and the upload controls, on a
// stand-in event thread. The client reaches no server here: its endpoint is a
// closed port on 127.0.0.1 (the successful copy is the window test's).
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/upload_controls.h"
#include "platform/log.h"
#include "result_dialogs.h"
#include "support.h"
#include "upload/upload_job.h"

namespace {

const std::string keyPath = "6d1f0c2b-3a4e-4f5d-8b6c-7e8f9a0b1c2d";
const std::string accessKey = "KVRTK_0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const std::string secretKey = "5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9";

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

class UploadJob : public testing::Test {
 protected:
  void SetUp() override {
    endpoint = "http://127.0.0.1:" + std::to_string(closedPort());
    setenv("SLIVENTA_ENDPOINT", endpoint.c_str(), 1);
    setenv("SLIVENTA_ACCESS_KEY", accessKey.c_str(), 1);
    setenv("SLIVENTA_SECRET_KEY", secretKey.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"SLIVENTA_ENDPOINT", "SLIVENTA_ACCESS_KEY", "SLIVENTA_SECRET_KEY"}) unsetenv(name);
  }
  std::string endpoint;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct JobRun {
  std::string out;
  std::vector<std::string> log;
  double progress = 0;
  std::vector<OpenDialog> dialogs;
  int doneCalls = 0;
};

JobRun runJob(const std::string& localPath) {
  JobWidgets widgets;
  widgets.progress->setValue(0.5);
  JobRun run;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  upload::upload(localPath, keyPath, widgets.progress, widgets.window, [&run] {
    ++run.doneCalls;
    platform::logLine("onDone");
  });
  run.log = logLines(testing::internal::GetCapturedStderr());
  run.out = testing::internal::GetCapturedStdout();
  widgets.loop.call([&] {
    run.progress = widgets.progress->value();
    run.dialogs = openDialogs(widgets.window);
    return 0;
  });
  return run;
}

std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
  return {v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end()};
}

}  // namespace

TEST_F(UploadJob, AFailedCopyIsTracedWithMaskedKeysAndTheJobStillEnds) {
  std::string job = makeTestDir("failed copy/" + keyPath);
  writeFile(job + "/playlist.m3u8", "#EXTM3U\n");
  writeFile(job + "/00000000.ts", "segment");
  writeFile(job + "/notes.txt", "copied too");

  JobRun run = runJob(job);

  ASSERT_FALSE(run.log.empty());
  std::string toolPath = run.log[0].substr(std::string("do3riz path: ").size());
  std::vector<std::string> out = lines(run.out);
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 7),
            (std::vector<std::string>{
                "上传到Ucloud", "localPath: " + job, "keyPath: " + keyPath, "Total .ts files: 1",
                "Total .m3u8 files: 1", "Total files: 2",
                toolPath + " cp " + job + " us3://kovrel-live/replay/" + keyPath +
                    " -r --parallel 20 --accesskey ****3c4d --secretkey ****a8b9 --endpoint " + endpoint}));
  EXPECT_EQ(run.out.find(accessKey), std::string::npos);
  EXPECT_EQ(run.out.find(secretKey), std::string::npos);

  // The client's three failures reach the traces; nothing counts as done.
  std::size_t errorLines = std::count_if(out.begin(), out.end(), [](const std::string& l) {
    return l.find(" ERROR failed to upload ") != std::string::npos;
  });
  EXPECT_EQ(errorLines, 3u) << run.out;
  EXPECT_NE(run.out.find("Uploaded: 0, Failed: 3, Total Size: , Speed: \n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Upload completed!"), std::string::npos);
  EXPECT_EQ(run.progress, 0);
  EXPECT_EQ(run.dialogs, std::vector<OpenDialog>{});

  EXPECT_EQ(run.log[0], "do3riz path: " + toolPath);
  EXPECT_EQ(tail(run.log, 3), (std::vector<std::string>{"Command finished with error: exit status 1", "onDone",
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
  EXPECT_NE(run.out.find("Uploaded: 0, Failed: 0, Total Size: , Speed: \n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Progress:"), std::string::npos);
  EXPECT_EQ(run.out.find("Upload completed!"), std::string::npos);
  EXPECT_EQ(run.progress, 0);
  EXPECT_EQ(run.dialogs, std::vector<OpenDialog>{});
  EXPECT_EQ(tail(run.log, 2), (std::vector<std::string>{"onDone", "Cleaned up Do3riz temporary files."}));
  EXPECT_EQ(run.doneCalls, 1);
}

TEST_F(UploadJob, AJobFolderThatIsGoneShowsAnErrorAndStartsNoClient) {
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

TEST(UploadControls, ATapGoesBusyWithTheJobOfThatMomentAndTheJobsEndFreesTheButton) {
  JobWidgets widgets;
  auto button = std::make_shared<std::shared_ptr<toolkit::Button>>();
  auto c = std::make_shared<UploadControls>(UploadControls{
      button, std::make_shared<std::string>(makeTestDir("controls") + "/" + keyPath),
      std::make_shared<std::string>(keyPath), widgets.progress, widgets.window});
  // As the main window wires it: the button holds its handler, which reaches
  // the controls (and so the button) weakly.
  std::weak_ptr<const UploadControls> controls = c;
  *button = std::make_shared<toolkit::Button>("上传", [controls] {
    if (auto c = controls.lock()) onUploadTapped(*c);
  });
  std::string tappedDir = *c->sliceDir;

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto atTap = widgets.loop.call([&] {
    (*button)->tap();
    // A slicing job started now changes the cells, not the running upload.
    *c->sliceDir = "/later/job";
    *c->sliceID = "later";
    return std::make_pair((*button)->text(), (*button)->disabled());
  });
  EXPECT_EQ(atTap, std::make_pair(std::string("正在上传..."), true));

  // The job folder does not exist, so the job ends at once.
  EXPECT_TRUE(waitUntil([&] {
    return widgets.loop.call([&] { return (*button)->text() == "上传" && !(*button)->disabled(); });
  }));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(testing::internal::GetCapturedStdout()),
            (std::vector<std::string>{"上传到Ucloud", "localPath: " + tappedDir, "keyPath: " + keyPath}));

  // The end of an upload also frees a button that a slicing job enabled.
  (*button)->setText("正在上传...");
  (*button)->enable();
  onUploadDone(*button);
  EXPECT_EQ(widgets.loop.call([&] { return std::make_pair((*button)->text(), (*button)->disabled()); }),
            std::make_pair(std::string("上传"), false));
}
