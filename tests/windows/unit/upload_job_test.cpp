// The upload job with the held do3riz-windows.exe under Wine: the client's
// own refusal of a setting, which it writes to its error stream, reaches the
// error dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "result_dialogs.h"
#include "support.h"
#include "upload/upload_job.h"

// Each bad endpoint runs the job once: the client must print its usage on standard output, and its
// own reason must become the only line after the failure heading in the one error dialog; no tool
// folder may be left behind.
TEST(WindowsUploadJob, TheClientsRefusalOnItsErrorStreamReachesTheDialog) {
  // Used both as the last folder of the job directory and as the key path handed to upload.
  const std::string keyPath = "6d1f0c2b-3a4e-4f5d-8b6c-7e8f9a0b1c2d";
  struct Case {
    const char* endpoint;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"host ", "do3riz: --endpoint must not contain white space"},
      {"ftp://x", "do3riz: --endpoint must be a host name or an http(s):// address"},
  };
  // The client takes its credentials and endpoint from the environment; all three are set to empty
  // at the end so that later tests start without them.
  _putenv_s("SLIVENTA_ACCESS_KEY", "KVRTK_0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  _putenv_s("SLIVENTA_SECRET_KEY", "5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9");
  std::string job = makeTestDir("bad endpoint/" + keyPath);
  writeFile(job + "/playlist.m3u8", "#EXTM3U\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    _putenv_s("SLIVENTA_ENDPOINT", c.endpoint);
    JobWidgets widgets;
    // The error stream is captured only to keep it out of the test log; the check is that its text
    // reaches the dialog.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    upload::upload(job, keyPath, widgets.progress, widgets.window, {});
    testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("usage: do3riz cp"), std::string::npos) << out;
    // The dialogs are read through the job's event loop, on its thread.
    auto dialogs = widgets.loop.call([&] { return openDialogs(widgets.window); });
    EXPECT_EQ(dialogs, (std::vector<OpenDialog>{{"Error", "OK", {"❌ 上传失败\n" + c.error}, {}}}));
    // main points the temporary folder at a private one, so any copy of the tool left behind would
    // show up here.
    EXPECT_EQ(toolFolders(), std::vector<std::string>{});
  }
  for (const char* name : {"SLIVENTA_ACCESS_KEY", "SLIVENTA_SECRET_KEY", "SLIVENTA_ENDPOINT"}) _putenv_s(name, "");
}
