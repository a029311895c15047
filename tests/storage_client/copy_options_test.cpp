#include "copy_options.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> toolArgs = {
    "cp",          "/out/job id", "us3://kovrel-live/replay/0f1e", "-r", "--parallel", "20", "--accesskey",
    "AK_1",        "--secretkey", "sk-secret",                     "--endpoint", "s3.example.com"};

}  // namespace

TEST(ParseCopyOptions, TheToolsCommandLine) {
  auto result = parseCopyOptions(toolArgs);
  ASSERT_EQ(result.error, "");
  const auto& o = result.options;
  EXPECT_EQ(o.localPath, "/out/job id");
  EXPECT_EQ(o.bucket, "kovrel-live");
  EXPECT_EQ(o.prefix, "replay/0f1e");
  EXPECT_EQ(o.parallel, 20);
  EXPECT_EQ(o.accessKey, "AK_1");
  EXPECT_EQ(o.secretKey, "sk-secret");
  EXPECT_EQ(o.endpoint, "s3.example.com");
}

TEST(ParseCopyOptions, AnyOrderEqualsFormsAndPrefixSlashes) {
  auto result = parseCopyOptions({"cp", "--endpoint=http://127.0.0.1:9", "-r", "--secretkey", "-starts-with-dash",
                                  "--accesskey=A", "dir", "us3://b//p/q//"});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.options.localPath, "dir");
  EXPECT_EQ(result.options.bucket, "b");
  EXPECT_EQ(result.options.prefix, "p/q");
  EXPECT_EQ(result.options.secretKey, "-starts-with-dash");
  EXPECT_EQ(result.options.parallel, 10);
  EXPECT_EQ(parseCopyOptions({"cp", "d", "us3://b", "-r", "--accesskey", "A", "--secretkey", "S", "--endpoint", "h"})
                .options.prefix,
            "");
}

TEST(ParseCopyOptions, ErrorsNeverShowTheSecret) {
  std::vector<std::vector<std::string>> bad = {
      {"cp", "d", "us3://b/p", "-r", "--accesskey", "A", "--secretkey", "sk-secret", "--secretkey", "sk-secret",
       "--endpoint", "h"},
      {"cp", "d", "us3://b/p", "-r", "--accesskey", "A", "--secretkey=sk-secret", "--endpoint", "h", "--bogus=sk-secret"},
      {"cp", "d", "us3://b/p", "-r", "--accesskey", "A", "--endpoint", "h", "--secretkey"},
  };
  for (const auto& args : bad) {
    auto result = parseCopyOptions(args);
    EXPECT_NE(result.error, "");
    EXPECT_EQ(result.error.find("sk-secret"), std::string::npos) << result.error;
  }
}

TEST(ParseCopyOptions, TheEndpointIsCheckedAndWrittenOut) {
  auto withEndpoint = [](const std::string& endpoint) {
    std::vector<std::string> args = toolArgs;
    args.back() = endpoint;
    return parseCopyOptions(args);
  };
  EXPECT_EQ(withEndpoint("s3.example.com").options.baseUrl, "https://s3.example.com");
  EXPECT_EQ(withEndpoint("HTTP://127.0.0.1:9/").options.baseUrl, "http://127.0.0.1:9");
  EXPECT_EQ(withEndpoint("https://h?x=1").error, "--endpoint must not hold a query ('?')");
}

TEST(ParseCopyOptions, HelpWins) { EXPECT_TRUE(parseCopyOptions({"cp", "--help"}).helpRequested); }

TEST(ParseCopyOptions, KeysFromTheEnvironmentWhereTheFlagsAreAbsent) {
  const std::vector<std::string> noKeys = {"cp", "d", "us3://b/p", "-r", "--endpoint", "h"};
  auto fromDefaults = parseCopyOptions(noKeys, {"env-ak", "env-sk"});
  ASSERT_EQ(fromDefaults.error, "");
  EXPECT_EQ(fromDefaults.options.accessKey, "env-ak");
  EXPECT_EQ(fromDefaults.options.secretKey, "env-sk");

  auto flagsWin = parseCopyOptions(toolArgs, {"env-ak", "env-sk"});
  ASSERT_EQ(flagsWin.error, "");
  EXPECT_EQ(flagsWin.options.accessKey, "AK_1");
  EXPECT_EQ(flagsWin.options.secretKey, "sk-secret");

  EXPECT_EQ(parseCopyOptions(noKeys, {"", "env-sk"}).error, "--accesskey or DO3RIZ_ACCESS_KEY is required");
  EXPECT_EQ(parseCopyOptions(noKeys, {"env-ak", ""}).error, "--secretkey or DO3RIZ_SECRET_KEY is required");
}

TEST(ParseCopyOptions, ControlCharactersInKeysOrEndpointAreRefusedByName) {
  const std::vector<std::string> noKeys = {"cp", "d", "us3://b/p", "-r", "--endpoint", "h"};
  auto with = [](std::string flag, std::string value) {
    std::vector<std::string> args = toolArgs;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == flag) args[i + 1] = value;
    }
    return args;
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    KeyDefaults defaults;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"CR LF in the access key flag", with("--accesskey", "AK_1\r\nX-Injected: 1"), {},
       "--accesskey must not contain control characters"},
      {"a tab in the secret key flag", with("--secretkey", "sk-\tsecret"), {},
       "--secretkey must not contain control characters"},
      {"DEL in the endpoint", with("--endpoint", "s3.example.com\x7f"), {},
       "--endpoint must not contain control characters"},
      {"LF at the end of the endpoint", with("--endpoint", "http://127.0.0.1:9\n"), {},
       "--endpoint must not contain control characters"},
      {"ESC in the access key variable", noKeys, {"env-ak\x1b", "env-sk"},
       "DO3RIZ_ACCESS_KEY must not contain control characters"},
      {"a NUL in the secret key variable", noKeys, {"env-ak", std::string("env-sk\0x", 8)},
       "DO3RIZ_SECRET_KEY must not contain control characters"},
      {"the flag wins over a bad variable", toolArgs, {"env\n", "env\n"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = parseCopyOptions(c.args, c.defaults);
    EXPECT_EQ(result.error, c.error);
  }
  // Blanks and bytes above ASCII are not control characters.
  EXPECT_EQ(parseCopyOptions(with("--secretkey", "sk secret \xe4\xb8\xad"), {}).error, "");
}
