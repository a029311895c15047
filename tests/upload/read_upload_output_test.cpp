// The reader over read boundaries chosen by the test: each piece goes out as
// one message of a sequenced-packet socket, which a read returns whole.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fd_stream.h"
#include "result_dialogs.h"
#include "support.h"
#include "upload/read_upload_output.h"

namespace {

const std::string when = "2026-12-13 18:53:21.301 INFO ";
const std::string failedAt = "2026-12-13 18:53:21.298 ERROR ";
const std::string noticeAt = "2026-12-13 18:53:21.120 NOTICE ";

// Progress updates as the client writes them.
std::string update(const std::string& bar, const std::string& counts, const std::string& speed) {
  // An update starts with a carriage return, pads the bar to 50 columns and ends in 13 spaces with
  // no line feed, so each one must be acted on without waiting for a line end, as the first case
  // shows.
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
const std::string allOfFive = update(std::string(50, '#'), "100%      5/5  Total:5", "1.20 MB");

const std::string countsOfFour = "4 files are being uploaded, 4 Successed, 0 Failed,Size: 1.72 MB";
// The client's closing write for four files, as it prints it.
const std::string closingOfFour = allOfFour + "\n" + when + countsOfFour + "\n" + when +
                                  "Average speed  74.05 MB/s\n" + when + "Elapsed : 23.220076ms\n";
// The summary expected from the closing write: the elapsed "23.220076ms" is given in seconds,
// 23.220076 / 1000 = 0.023220076.
const upload::UploadStats fourArrived{4, 0, "1.72 MB", "74.05 MB/s", "0.023220076"};

// Twenty digits exceed the largest unsigned 64-bit value, 18446744073709551615, so the cases
// expect parsing it to fail with outOfRange.
const std::string hugeCount = "99999999999999999999";
const std::string outOfRange = "parsing \"" + hugeCount + "\": value out of range";
// Longer than the 4096 bytes an error line is kept to.
const std::string longReason(5000, 'x');
const std::string usage = "usage: do3riz cp LOCAL us3://BUCKET/PREFIX -r [--parallel N]\n";

// The lines the reader traces for an update: the total seen and the bar's fraction, for example 3
// of 20 gives 0.15.
std::string progress(const std::string& total, const std::string& value) {
  return "Total: " + total + "\nProgress: " + value + "\n";
}
// The line the reader traces for a summary, with empty text where the closing write had no speed
// line.
std::string uploaded(const upload::UploadStats& s) {
  return "Uploaded: " + std::to_string(s.Successed) + ", Failed: " + std::to_string(s.Failed) +
         ", Total Size: " + s.TotalSize + ", Speed: " + s.AverageSpeed + "\n";
}

// One scenario: the pieces sent, the trace expected after each, the bar's final value and the
// parsed output. fileCount is what the bar divides by, and it may differ from the counts in the
// updates.
struct PieceCase {
  const char* name;
  double fileCount;
  std::vector<std::string> pieces;
  // What the reader traces after each piece's "STDOUT:" line, then at the end.
  std::vector<std::string> verdicts;
  // Expected final value both of the bar widget and of the shared double.
  double progress;
  upload::UploadOutput output;
};

// Progress is an update's total over fileCount, never past 1: 10 of 21 gives 0.47619047619047616,
// 5 of 4 gives 1. A number cut by a read waits for the next piece, a total that fails to parse
// leaves the bar where it was, a file count of 0 traces the total but never moves the bar, and a
// counts line with leading zeros still parses. Only ERROR lines or a usage error's first line set
// lastError, and only skipped entries ending in ".ts" or ".m3u8" go into skippedMedia.
const std::vector<PieceCase> pieceCases = {
    {"one update moves the bar before the next one starts",
     20,
     {oneOfTwenty},
     {progress("1", "0.05"), ""},
     0.05,
     {}},
    {"every update of a piece counts, the last one last",
     20,
     {threeOfTwenty + fourOfTwenty},
     {progress("3", "0.15") + progress("4", "0.2"), ""},
     0.2,
     {}},
    {"a count split by a read is taken once it is whole",
     21,
     {tenOfTwentyOne.substr(0, tenOfTwentyOne.find("Total:1") + 7), tenOfTwentyOne.substr(tenOfTwentyOne.find("Total:1") + 7)},
     {"", progress("10", "0.47619047619047616"), ""},
     0.47619047619047616,
     {}},
    {"the closing write in one piece",
     4,
     {closingOfFour},
     {progress("4", "1"), uploaded(fourArrived)},
     1,
     {fourArrived, countsOfFour, "", {}}},
    {"a read boundary inside \"4 Successed\"",
     4,
     {allOfFour + "\n" + when + "4 files are being uploaded, 4",
      " Successed, 0 Failed,Size: 1.72 MB\n" + when + "Average speed  74.05 MB/s\n" + when + "Elapsed : 23.220076ms\n"},
     {progress("4", "1"), "", uploaded(fourArrived)},
     1,
     {fourArrived, countsOfFour, "", {}}},
    {"the summary's lines in reads of their own",
     21,
     {tenOfTwentyOne, allOfTwentyOne + "\n" + when + "21 files are being uploaded, 21 Successed, ",
      "0 Failed,Size: 12.34 MB\n" + when + "Average speed  2.05 MB/s\n", when + "Elapsed : 6.0251234s\n"},
     {progress("10", "0.47619047619047616"), progress("21", "1"), "", "",
      uploaded({21, 0, "12.34 MB", "2.05 MB/s", "6.0251234"})},
     1,
     {upload::UploadStats{21, 0, "12.34 MB", "2.05 MB/s", "6.0251234"},
      "21 files are being uploaded, 21 Successed, 0 Failed,Size: 12.34 MB",
      "",
      {}}},
    {"a file beside the package: the bar stops at full",
     4,
     {allOfFive + "\n" + when + "5 files are being uploaded, 5 Successed, 0 Failed,Size: 1.20 MB\n"},
     {progress("5", "1"), "Uploaded: 5, Failed: 0, Total Size: 1.20 MB, Speed: \n"},
     1,
     {upload::UploadStats{5, 0, "1.20 MB", "", ""},
      "5 files are being uploaded, 5 Successed, 0 Failed,Size: 1.20 MB",
      "",
      {}}},
    {"twenty-digit counts; the last counts line wins",
     21,
     {tenOfTwentyOne, "\r|Total:" + hugeCount + "  Speed: 0 B/s",
      "\n" + when + "21 files are being uploaded, " + hugeCount + " Successed, 0 Failed,Size: 12.34 MB\n",
      when + "21 files are being uploaded, 0000000000000000000000021 Successed, 0 Failed,Size: 12.34 MB\n"},
     {progress("10", "0.47619047619047616"), "Error: " + outOfRange + "\n", "", "",
      "Uploaded: 21, Failed: 0, Total Size: 12.34 MB, Speed: \n"},
     0.47619047619047616,
     {upload::UploadStats{21, 0, "12.34 MB", "", ""},
      "21 files are being uploaded, 0000000000000000000000021 Successed, 0 Failed,Size: 12.34 MB",
      "",
      {}}},
    {"a summary count too large gives no summary",
     21,
     {when + "21 files are being uploaded, 21 Successed, " + hugeCount + " Failed,Size: 12.34 MB\n"},
     {"", "Error parsing upload stats: error parsing failed number: " + outOfRange + "\n"},
     0,
     {std::nullopt, "21 files are being uploaded, 21 Successed, " + hugeCount + " Failed,Size: 12.34 MB", "", {}}},
    {"file count 0: nothing divides",
     0,
     {update(std::string(50, '#'), "100%      2/2  Total:2", "0 B") + "\n" + when +
      "2 files are being uploaded, 2 Successed, 0 Failed,Size: 0 B\n"},
     {"Total: 2\n", "Uploaded: 2, Failed: 0, Total Size: 0 B, Speed: \n"},
     0,
     {upload::UploadStats{2, 0, "0 B", "", ""}, "2 files are being uploaded, 2 Successed, 0 Failed,Size: 0 B", "", {}}},
    {"a summary with fewer successes, and the error before it",
     4,
     {threeOfFourArrived + "\n" + failedAt + "failed to upload /j/a.ts: HTTP 403 (AccessDenied)\n" + when +
      "4 files are being uploaded, 3 Successed, 1 Failed,Size: 1.20 MB\n"},
     {progress("3", "0.75"), "Uploaded: 3, Failed: 1, Total Size: 1.20 MB, Speed: \n"},
     0.75,
     {upload::UploadStats{3, 1, "1.20 MB", "", ""},
      "4 files are being uploaded, 3 Successed, 1 Failed,Size: 1.20 MB",
      "failed to upload /j/a.ts: HTTP 403 (AccessDenied)",
      {}}},
    {"the last error line counts, also a split one the output ends without a line feed",
     4,
     {failedAt + "failed to upload /j/a.ts: HTTP 500\r\n" + failedAt + "cannot list",
      " the files to upload: open /j: Permission denied"},
     {"", "", ""},
     0,
     {std::nullopt, "", "cannot list the files to upload: open /j: Permission denied", {}}},
    {"a usage error from the client's error stream",
     4,
     {"do3riz: --endpoint must not contain white space\n\n" + usage, "\nExit status: 0 when every file arrived\n"},
     {"", "", ""},
     0,
     {std::nullopt, "", "do3riz: --endpoint must not contain white space", {}}},
    {"an over-long error line is kept up to 4096 bytes",
     4,
     {failedAt + longReason.substr(0, 3000), longReason.substr(3000) + "\n"},
     {"", "", ""},
     0,
     {std::nullopt, "", std::string(4096 - failedAt.size(), 'x'), {}}},
    {"entries passed over that carry a segment's or playlist's name",
     4,
     {noticeAt + "skipped /j/dangling.ts: a symbolic link that leads nowhere (No such file or directory)\n" +
          noticeAt + "skipped /j/pipe: a FIFO\n",
      noticeAt + "skipped /j/sub/x.m3u8: a symbolic link to a folder\n" + noticeAt + "skipped /j/a.ts.part: a FIFO\n"},
     {"", "", ""},
     0,
     {std::nullopt,
      "",
      "",
      {"skipped /j/dangling.ts: a symbolic link that leads nowhere (No such file or directory)",
       "skipped /j/sub/x.m3u8: a symbolic link to a folder"}}},
    {"a client that writes nothing", 4, {}, {""}, 0, {}},
};

// Compares field by field so a failure names the field that differs.
void expectOutput(const upload::UploadOutput& got, const upload::UploadOutput& want) {
  EXPECT_EQ(got.summary, want.summary);
  EXPECT_EQ(got.lastSummary, want.lastSummary);
  EXPECT_EQ(got.lastError, want.lastError);
  EXPECT_EQ(got.skippedMedia, want.skippedMedia);
}

// Sends each piece as one message from a thread of its own, so that pieces
// of any number and size reach the reader one read each.
class PieceWriter {
 public:
  // A sequenced-packet socket keeps each write as one message and each read returns a whole one,
  // so the reader sees exactly the chosen boundaries. If the pair cannot be made, readEnd_ stays
  // empty and no thread starts.
  explicit PieceWriter(std::vector<std::string> pieces) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return;
    readEnd_.reset(fds[0]);
    // The write end is owned by the thread's lambda and goes with it once every piece is written,
    // which ends the reader's input; writing on a thread of its own keeps a full socket buffer
    // from blocking the test before the reader starts.
    writer_ = std::thread([pieces = std::move(pieces), writeEnd = platform::UniqueFd(fds[1])] {
      for (const std::string& piece : pieces) {
        // A short or failed write stops the sending, and the remaining pieces are dropped.
        if (write(writeEnd.get(), piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) return;
      }
    });
  }
  ~PieceWriter() {
    // Joined only at destruction, since the writer may still be sending while the reader consumes.
    if (writer_.joinable()) writer_.join();
  }
  // Moves the read end out, so a second call gets an empty descriptor.
  platform::ReadStream stream() { return platform::makeFdReadStream(std::move(readEnd_)); }

 private:
  platform::UniqueFd readEnd_;
  std::thread writer_;
};

}  // namespace

TEST(ReadUploadOutput, PieceCases) {
  for (const PieceCase& c : pieceCases) {
    SCOPED_TRACE(c.name);
    // Each piece has its verdict plus one for after the end of input, so a case with no pieces
    // still checks the final trace.
    ASSERT_EQ(c.verdicts.size(), c.pieces.size() + 1);
    JobWidgets widgets;
    PieceWriter writer(c.pieces);
    auto progressValue = std::make_shared<double>(0);
    // Standard output is captured around the whole read, because the reader's trace is what the
    // verdicts are compared against.
    testing::internal::CaptureStdout();
    upload::UploadOutput output = upload::readUploadOutput(writer.stream(), c.fileCount, widgets.progress, progressValue);
    std::string trace = testing::internal::GetCapturedStdout();

    std::string expected;
    // Each piece is echoed as "STDOUT:", the piece and a line feed, followed by its verdict; the
    // last verdict is what the reader traces after the end of input.
    for (std::size_t i = 0; i < c.pieces.size(); ++i) expected += "STDOUT:" + c.pieces[i] + "\n" + c.verdicts[i];
    expected += c.verdicts.back();
    EXPECT_EQ(trace, expected);
    expectOutput(output, c.output);

    // The reader shows no dialog: the job does, once the client has ended.
    auto [bar, dialogs] =
        widgets.loop.call([&] { return std::make_pair(widgets.progress->value(), openDialogs(widgets.window)); });
    EXPECT_EQ(bar, c.progress);
    EXPECT_EQ(*progressValue, c.progress);
    EXPECT_EQ(dialogs, std::vector<OpenDialog>{});
  }
}

TEST(ReadUploadOutput, AnyReadBoundariesGiveTheSameOutcome) {
  // A whole run of a package of four with a Thumbs.db beside it, a retried
  // segment on the way.
  std::string run;
  // Five updates for a fileCount of 4: 1/4 = 0.25 up to 4/4 = 1, then 5/4 held at 1, so the last
  // move is traced twice.
  for (int done = 1; done <= 5; ++done) {
    std::string count = std::to_string(done);
    run += update(std::string(done * 10, '#'), " " + count + "0%      " + count + "/5  Total:" + count, "1.00 MB");
  }
  run += "\n" + when + "5 files are being uploaded, 5 Successed, 0 Failed,Size: 3.75 MB\n" + when +
         "Average speed  1.87 MB/s\n" + when + "Elapsed : 2.0051s\n";
  const upload::UploadStats expected{5, 0, "3.75 MB", "1.87 MB/s", "2.0051"};

  // Chunk sizes from 1 byte, which splits every number, up to one piece holding the whole run must
  // all give identical results.
  for (std::size_t size : {1, 2, 3, 7, 13, 64, 4096}) {
    SCOPED_TRACE(size);
    std::vector<std::string> pieces;
    // The final chunk holds whatever remains and may be shorter.
    for (std::size_t at = 0; at < run.size(); at += size) pieces.push_back(run.substr(at, size));
    JobWidgets widgets;
    PieceWriter writer(pieces);
    testing::internal::CaptureStdout();
    upload::UploadOutput output =
        upload::readUploadOutput(writer.stream(), 4, widgets.progress, std::make_shared<double>(0));
    std::string trace = testing::internal::GetCapturedStdout();
    expectOutput(output, {expected, "5 files are being uploaded, 5 Successed, 0 Failed,Size: 3.75 MB", "", {}});

    // Each update moved the bar once, and never past full.
    std::vector<std::string> moves;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("Progress: ")) moves.push_back(line);
    }
    EXPECT_EQ(moves, (std::vector<std::string>{"Progress: 0.25", "Progress: 0.5", "Progress: 0.75", "Progress: 1",
                                               "Progress: 1"}));
    EXPECT_EQ(widgets.loop.call([&] { return widgets.progress->value(); }), 1);
  }
}

TEST(ReadUploadOutput, AnUpdateMovesTheBarWhileTheClientStillRuns) {
  JobWidgets widgets;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::UniqueFd writeEnd(fds[1]);
  upload::UploadOutput output;
  // The reader runs on its own thread so the test can check the bar while the client's output is
  // still open.
  std::thread reader([&, readEnd = platform::UniqueFd(fds[0])]() mutable {
    output = upload::readUploadOutput(platform::makeFdReadStream(std::move(readEnd)), 4, widgets.progress,
                                      std::make_shared<double>(0));
  });
  // Output is captured so the reader's trace does not mix with the test's; it is thrown away at
  // the end.
  testing::internal::CaptureStdout();
  // The client's second update, with no next one after it yet.
  std::string twoOfFour = update("#########################", " 50%      2/4  Total:2", "1.00 MB");
  ASSERT_EQ(write(writeEnd.get(), twoOfFour.data(), twoOfFour.size()), static_cast<ssize_t>(twoOfFour.size()));
  // The bar is checked repeatedly and must reach 2 / 4 = 0.5 before any later data is written, so
  // the single update alone has to move it.
  bool moved = waitUntil([&] { return widgets.loop.call([&] { return widgets.progress->value(); }) == 0.5; });
  ASSERT_EQ(write(writeEnd.get(), closingOfFour.data(), closingOfFour.size()),
            static_cast<ssize_t>(closingOfFour.size()));
  // Closing the write end ends the reader's input, so the join below can return.
  writeEnd.reset();
  reader.join();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(moved);
  EXPECT_EQ(output.summary, fourArrived);
}
