/*
 * Tests platform logging and URL parsing. logLine output is captured from standard error and
 * matched against a date and time prefix. logFatal runs in a death test that must exit with status
 * 1. parseUrl results are checked field by field, and so is its error text.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/log.h"
#include "platform/url.h"

TEST(Log, PrefixesLocalDateAndTimeAndEndsEachLineOnce) {
  testing::internal::CaptureStderr();
  // The first message has no newline and the second ends with one, yet the pattern wants exactly
  // one newline after each.
  platform::logLine("Current path: ");
  platform::logLine("视频总时长125.400000\n");
  std::string out = testing::internal::GetCapturedStderr();
  std::regex form(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} Current path: \n)"
                  R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 视频总时长125\.400000\n)");
  EXPECT_TRUE(std::regex_match(out, form)) << out;
}

namespace {

// Death-test output matched with std::regex: googletest's own regular
// expressions on Windows know no bracket expressions.
class SearchesRegex : public testing::MatcherInterface<const std::string&> {
 public:
  explicit SearchesRegex(std::string pattern) : pattern_(std::move(pattern)), regex_(pattern_) {}
  // regex_search rather than regex_match, so the pattern may match anywhere in the captured
  // output.
  bool MatchAndExplain(const std::string& text, testing::MatchResultListener*) const override {
    return std::regex_search(text, regex_);
  }
  void DescribeTo(std::ostream* os) const override { *os << "contains regular expression " << pattern_; }

 private:
  std::string pattern_;
  std::regex regex_;
};

}  // namespace

TEST(Log, FatalWritesItsLineAndExitsWithStatus1) {
  EXPECT_EXIT(platform::logFatal("Error parsing URL: x"), testing::ExitedWithCode(1),
              testing::MakeMatcher(new SearchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9] Error parsing URL: x")));
}

TEST(Url, ParsesWebAddressesAndRejectsBrokenOnes) {
  auto ok = platform::parseUrl("https://norvane.com");
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.url.scheme, "https");
  EXPECT_EQ(ok.url.host, "norvane.com");
  auto port = platform::parseUrl("http://127.0.0.1:9000/a/b?x=1");
  // The port stays part of host, and the query stays part of path.
  EXPECT_EQ(port.url.host, "127.0.0.1:9000");
  EXPECT_EQ(port.url.path, "/a/b?x=1");

  EXPECT_EQ(platform::parseUrl("norvane.com").error, "parse \"norvane.com\": missing protocol scheme");
  EXPECT_EQ(platform::parseUrl("://x").error, "parse \"://x\": missing protocol scheme");
  EXPECT_NE(platform::parseUrl("https://a\nb").error, "");
  EXPECT_NE(platform::parseUrl("https://a b").error, "");
}
