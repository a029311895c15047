// The layer's own texts follow the user's language.
#include <gtest/gtest.h>

#include "toolkit/texts.h"

using namespace toolkit;

TEST(Texts, LanguageComesFromTheFirstNonEmptyLocaleVariable) {
  struct Case {
    const char *lcAll, *lcMessages, *lang;
    Language expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Language::English},
      {nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
      {nullptr, nullptr, "zh_TW.UTF-8", Language::Chinese},
      {nullptr, nullptr, "zh", Language::Chinese},
      {nullptr, nullptr, "en_US.UTF-8", Language::English},
      {nullptr, nullptr, "C.UTF-8", Language::English},
      {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", Language::Chinese},
      {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", Language::English},
      {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::Chinese},
      {"C", "zh_CN.UTF-8", "zh_CN.UTF-8", Language::English},
      // Empty counts as unset.
      {"", "", "zh_CN.UTF-8", Language::Chinese},
      {"", "zh_SG", nullptr, Language::Chinese},
      // Only a leading "zh" counts.
      {nullptr, nullptr, "en_ZH", Language::English},
      {nullptr, nullptr, "ZH_cn", Language::English},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseLanguage(c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(Texts, EachLanguageHasItsOwnWords) {
  const Texts& en = textsFor(Language::English);
  const Texts& zh = textsFor(Language::Chinese);
  struct Row {
    std::string_view english, chinese;
  };
  const Row rows[] = {
      {en.error, zh.error},   {en.ok, zh.ok},         {en.openFile, zh.openFile},
      {en.openFolder, zh.openFolder}, {en.up, zh.up}, {en.cancel, zh.cancel},
      {en.open, zh.open},     {en.choose, zh.choose}, {en.emptyFolder, zh.emptyFolder},
  };
  const Row expected[] = {
      {"Error", "错误"}, {"OK", "确定"},     {"Open File", "打开文件"}, {"Open Folder", "打开文件夹"},
      {"Up", "上一级"},  {"Cancel", "取消"}, {"Open", "打开"},          {"Choose", "选择"},
      {"This folder is empty", "此文件夹为空"},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(rows[i].english, expected[i].english);
    EXPECT_EQ(rows[i].chinese, expected[i].chinese);
  }
}
