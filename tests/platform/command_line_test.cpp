/*
 * Checks buildCommandLine: the program always comes first in quotes as given, each argument is
 * quoted only when needed, and words are joined by single blanks.
 */
#include <gtest/gtest.h>

#include "nasty_args.h"
#include "platform/command_line.h"

TEST(BuildCommandLine, QuotesOnlyWhatNeedsItAndEscapesBackslashesBeforeQuotes) {
  for (const NastyArg& c : nastyArgs) {
    EXPECT_EQ(platform::buildCommandLine({"C:\\t\\prog.exe", c.arg}), "\"C:\\t\\prog.exe\" " + c.quoted)
        << c.arg;
  }
}

TEST(BuildCommandLine, TakesTheProgramAsItIsInQuotesAndSeparatesByOneBlank) {
  EXPECT_EQ(platform::buildCommandLine({R"(C:\Temp\ffmpeg123\ffmpeg_windows.exe)"}),
            R"("C:\Temp\ffmpeg123\ffmpeg_windows.exe")");
  // A trailing backslash in the program stays as it is; an empty argument becomes "".
  EXPECT_EQ(platform::buildCommandLine({R"(C:\my tools\)", "-i", "", "x y"}),
            R"("C:\my tools\" -i "" "x y")");
  EXPECT_EQ(platform::buildCommandLine({}), "");
}
