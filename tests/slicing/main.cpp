// Runs the slicing tests with TMPDIR pointing at a private folder, so that
// the tool copies a test makes can be seen and counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  bool deathTestChild = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strstr(argv[i], "gtest_internal_run_death_test")) deathTestChild = true;
  }
  std::string dir;
  if (!deathTestChild) {  // a death test's child keeps its parent's folder
    const char* outer = std::getenv("TMPDIR");
    std::string pattern = std::string(outer && *outer ? outer : "/tmp") + "/sliventa-slicing-tests.XXXXXX";
    if (!mkdtemp(pattern.data())) return 2;
    dir = pattern;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int result = RUN_ALL_TESTS();
  if (!dir.empty()) std::filesystem::remove_all(dir);
  return result;
}
