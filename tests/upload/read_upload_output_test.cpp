// The reader over chunk boundaries chosen by the test: each chunk goes out as
// one message of a sequenced-packet socket, which a read returns whole.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fd_stream.h"
#include "result_dialogs.h"
#include "support.h"
#include "upload/read_upload_output.h"

namespace {

const std::string when = "2026-12-13 18:53:21.301 INFO ";

// Progress updates as the client writes them.
std::string update(const std::string& bar, const std::string& counts, const std::string& speed) {
  return "\r|" + bar + std::string(50 - bar.size(), ' ') + "|" + counts + "  Speed: " + speed + "/s" +
         std::string(13, ' ');
}
const std::string oneOfTwenty = update("##", "  5%      1/20  Total:1", "1.00 MB");
const std::string threeOfTwenty = update("#######", " 15%      3/20  Total:3", "2.00 MB");
const std::string fourOfTwenty = update("##########", " 20%      4/20  Total:4", "1.50 MB");
const std::string tenOfTwentyOne = update("#######################", " 47%     10/21  Total:10", "3.10 MB");
const std::string allOfTwentyOne = update(std::string(50, '#'), "100%     21/21  Total:21", "2.90 MB");
const std::string allOfFour = update(std::string(50, '#'), "100%      4/4  Total:4", "74.05 MB");
const std::string threeOfFourArrived = update(std::string(50, '#'), "100%      4/4  Total:3", "1.20 MB");

// The client's closing write for four files, as it prints it.
const std::string closingOfFour = allOfFour + "\n" + when +
                                  "4 files are being uploaded, 4 Successed, 0 Failed,Size: 1.72 MB\n" + when +
                                  "Average speed  74.05 MB/s\n" + when + "Elapsed : 23.220076ms\n";

std::string chunkTrace(const std::string& chunk, const std::string& total) { return "STDOUT:" + chunk + total + "\n"; }
const std::string noTotal = "Error: no total found in the text";
const std::string nothingUploaded = "Uploaded: 0, Failed: 0, Total Size: , Speed: \n";

struct ChunkCase {
  const char* name;
  double fileCount;
  std::vector<std::string> chunks;
  std::string trace;  // all that the reader writes to standard output
  double progress;
  upload::UploadOutput output;
};

const std::string hugeCount = "99999999999999999999";

const std::string failedAt = "2026-12-13 18:53:21.298 ERROR ";
const std::string fiveOfFive = update(std::string(50, '#'), "100%      5/5  Total:4", "1.20 MB");
const std::string longReason(5000, 'x');

const std::vector<ChunkCase> chunkCases = {
    {"one update of twenty files",
     20,
     {oneOfTwenty},
     chunkTrace(oneOfTwenty, "Total: 1") + nothingUploaded + "Progress: 0.05\n",
     0.05,
     {}},
    {"several updates in one chunk count by the first",
     20,
     {threeOfTwenty + fourOfTwenty},
     chunkTrace(threeOfTwenty + fourOfTwenty, "Total: 3") + nothingUploaded + "Progress: 0.15\n",
     0.15,
     {}},
    {"the closing write in one piece",
     4,
     {closingOfFour},
     chunkTrace(closingOfFour, "Total: 4") + "Uploaded: 4, Failed: 0, Total Size: 1.72 MB, Speed: 74.05 MB/s\n",
     1,
     {{{4, 0, "1.72 MB", "74.05 MB/s", "0.023220076"}},
      "",
      "4 files are being uploaded, 4 Successed, 0 Failed,Size: 1.72 MB"}},
    {"a summary split between its counts",
     21,
     {tenOfTwentyOne, allOfTwentyOne + "\n" + when + "21 files are being uploaded, 21 Successed, ",
      "0 Failed,Size: 12.34 MB\n" + when + "Average speed  2.05 MB/s\n" + when + "Elapsed : 6.0251234s\n"},
     chunkTrace(tenOfTwentyOne, "Total: 10") + nothingUploaded + "Progress: 0.47619047619047616\n" +
         chunkTrace(allOfTwentyOne + "\n" + when + "21 files are being uploaded, 21 Successed, ", "Total: 21") +
         "Uploaded: 21, Failed: 0, Total Size: , Speed: \n" +
         chunkTrace("0 Failed,Size: 12.34 MB\n" + when + "Average speed  2.05 MB/s\n" + when +
                        "Elapsed : 6.0251234s\n",
                    noTotal) +
         "Uploaded: 0, Failed: 0, Total Size: 12.34 MB, Speed: 2.05 MB/s\n",
     1,
     {{{21, 0, "", "", ""}}, "", "21 files are being uploaded, 21 Successed, 0 Failed,Size: 12.34 MB"}},
    {"twenty-digit counts",
     21,
     {tenOfTwentyOne, "\r|Total:" + hugeCount + "  Speed: 0 B/s",
      when + "21 files are being uploaded, " + hugeCount + " Successed, 0 Failed,Size: 12.34 MB\n",
      when + "21 files are being uploaded, 0000000000000000000000021 Successed, 0 Failed,Size: 12.34 MB\n"},
     chunkTrace(tenOfTwentyOne, "Total: 10") + nothingUploaded + "Progress: 0.47619047619047616\n" +
         chunkTrace("\r|Total:" + hugeCount + "  Speed: 0 B/s",
                    "Error: parsing \"" + hugeCount + "\": value out of range") +
         nothingUploaded +
         chunkTrace(when + "21 files are being uploaded, " + hugeCount + " Successed, 0 Failed,Size: 12.34 MB\n",
                    noTotal) +
         "Error parsing upload stats: error parsing successed number: parsing \"" + hugeCount +
         "\": value out of range\n" +
         chunkTrace(when + "21 files are being uploaded, 0000000000000000000000021 Successed, 0 Failed,Size: "
                           "12.34 MB\n",
                    noTotal) +
         "Uploaded: 21, Failed: 0, Total Size: 12.34 MB, Speed: \n",
     1,
     {{{21, 0, "12.34 MB", "", ""}},
      "",
      "21 files are being uploaded, 0000000000000000000000021 Successed, 0 Failed,Size: 12.34 MB"}},
    {"file count 0: nothing divides, nothing succeeds",
     0,
     {update(std::string(50, '#'), "100%      0/0  Total:0", "0 B"),
      when + "0 files are being uploaded, 0 Successed, 0 Failed,Size: 0 B\n",
      when + "2 files are being uploaded, 2 Successed, 0 Failed,Size: 0 B\n"},
     chunkTrace(update(std::string(50, '#'), "100%      0/0  Total:0", "0 B"), "Total: 0") + nothingUploaded +
         chunkTrace(when + "0 files are being uploaded, 0 Successed, 0 Failed,Size: 0 B\n", noTotal) +
         "Uploaded: 0, Failed: 0, Total Size: 0 B, Speed: \n" +
         chunkTrace(when + "2 files are being uploaded, 2 Successed, 0 Failed,Size: 0 B\n", noTotal) +
         "Uploaded: 2, Failed: 0, Total Size: 0 B, Speed: \n",
     0,
     {{}, "", "2 files are being uploaded, 2 Successed, 0 Failed,Size: 0 B"}},
    {"a summary with fewer successes",
     4,
     {threeOfFourArrived + "\n" + failedAt + "failed to upload /j/a.ts: HTTP 403 (AccessDenied)\n" + when +
      "4 files are being uploaded, 3 Successed, 1 Failed,Size: 1.20 MB\n"},
     chunkTrace(threeOfFourArrived + "\n" + failedAt + "failed to upload /j/a.ts: HTTP 403 (AccessDenied)\n" +
                    when + "4 files are being uploaded, 3 Successed, 1 Failed,Size: 1.20 MB\n",
                "Total: 3") +
         "Uploaded: 3, Failed: 1, Total Size: 1.20 MB, Speed: \nProgress: 0.75\n",
     0.75,
     {{},
      "failed to upload /j/a.ts: HTTP 403 (AccessDenied)",
      "4 files are being uploaded, 3 Successed, 1 Failed,Size: 1.20 MB"}},
    // An extra file in the job folder arrived, one segment did not: the
    // success count equals the file count all the same.
    {"an extra file in the place of a refused segment",
     4,
     {fiveOfFive + "\n" + failedAt + "failed to upload /j/0000", "0001.ts: HTTP 403 (AccessDenied)\n" + when +
      "5 files are being uploaded, 4 Successed, 1 Failed,Size: 1.20 MB\n"},
     chunkTrace(fiveOfFive + "\n" + failedAt + "failed to upload /j/0000", "Total: 4") +
         nothingUploaded + "Progress: 1\n" +
         chunkTrace("0001.ts: HTTP 403 (AccessDenied)\n" + when +
                        "5 files are being uploaded, 4 Successed, 1 Failed,Size: 1.20 MB\n",
                    noTotal) +
         "Uploaded: 4, Failed: 1, Total Size: 1.20 MB, Speed: \n",
     1,
     {{},
      "failed to upload /j/00000001.ts: HTTP 403 (AccessDenied)",
      "5 files are being uploaded, 4 Successed, 1 Failed,Size: 1.20 MB"}},
    {"the last error line counts, also one the output ends without a line feed",
     4,
     {failedAt + "failed to upload /j/a.ts: HTTP 500\r\n" + failedAt + "cannot list",
      " the files to upload: open /j: Permission denied"},
     chunkTrace(failedAt + "failed to upload /j/a.ts: HTTP 500\r\n" + failedAt + "cannot list", noTotal) +
         nothingUploaded + chunkTrace(" the files to upload: open /j: Permission denied", noTotal) +
         nothingUploaded,
     0,
     {{}, "cannot list the files to upload: open /j: Permission denied", ""}},
    {"an over-long error line is kept up to 4096 bytes",
     4,
     {failedAt + longReason.substr(0, 3000), longReason.substr(3000) + "\n"},
     chunkTrace(failedAt + longReason.substr(0, 3000), noTotal) + nothingUploaded +
         chunkTrace(longReason.substr(3000) + "\n", noTotal) + nothingUploaded,
     0,
     {{}, std::string(4096 - failedAt.size(), 'x'), ""}},
    {"a repeated summary passes twice",
     4,
     {closingOfFour, closingOfFour},
     chunkTrace(closingOfFour, "Total: 4") + "Uploaded: 4, Failed: 0, Total Size: 1.72 MB, Speed: 74.05 MB/s\n" +
         chunkTrace(closingOfFour, "Total: 4") + "Uploaded: 4, Failed: 0, Total Size: 1.72 MB, Speed: 74.05 MB/s\n",
     1,
     {{{4, 0, "1.72 MB", "74.05 MB/s", "0.023220076"}, {4, 0, "1.72 MB", "74.05 MB/s", "0.023220076"}},
      "",
      "4 files are being uploaded, 4 Successed, 0 Failed,Size: 1.72 MB"}},
    {"a client that writes nothing", 4, {}, "", 0, {}},
};

}  // namespace

TEST(ReadUploadOutput, ChunkCases) {
  for (const ChunkCase& c : chunkCases) {
    SCOPED_TRACE(c.name);
    JobWidgets widgets;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    platform::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
    for (const std::string& chunk : c.chunks) {
      ASSERT_LE(chunk.size(), 4096u);
      ASSERT_EQ(write(writeEnd.get(), chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    writeEnd.reset();

    auto progressValue = std::make_shared<double>(0);
    testing::internal::CaptureStdout();
    upload::UploadOutput output =
        upload::readUploadOutput(platform::makeFdReadStream(std::move(readEnd)), c.fileCount, widgets.progress, progressValue);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.trace);
    EXPECT_EQ(output.arrived, c.output.arrived);
    EXPECT_EQ(output.lastError, c.output.lastError);
    EXPECT_EQ(output.lastSummary, c.output.lastSummary);

    // The reader shows no dialog: the job does, once the client has ended.
    auto [progress, dialogs] =
        widgets.loop.call([&] { return std::make_pair(widgets.progress->value(), openDialogs(widgets.window)); });
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(dialogs, std::vector<OpenDialog>{});
  }
}

TEST(ReadUploadOutput, ReadsChunksOfAtMost4096Bytes) {
  JobWidgets widgets;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  // 10,000 bytes at once: the reader sees 4096, 4096 and 1808 of them.
  std::string bytes(10000, 'x');
  ASSERT_EQ(write(writeEnd.get(), bytes.data(), bytes.size()), 10000);
  writeEnd.reset();

  testing::internal::CaptureStdout();
  upload::readUploadOutput(platform::makeFdReadStream(std::move(readEnd)), 4, widgets.progress, std::make_shared<double>(0));
  std::string trace = testing::internal::GetCapturedStdout();
  std::string chunkTraces;
  for (std::size_t size : {4096, 4096, 1808}) {
    chunkTraces += chunkTrace(std::string(size, 'x'), noTotal) + nothingUploaded;
  }
  EXPECT_EQ(trace, chunkTraces);
}
