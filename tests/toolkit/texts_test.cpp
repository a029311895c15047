// The layer's own texts follow the user's language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "toolkit/texts.h"

using namespace toolkit;

// The cases expect LC_ALL, then LC_MESSAGES, then LANG, with the first one that is set and
// non-empty deciding alone: a set value such as "C" stops the search even when a later variable
// names Chinese. A null entry stands for an unset variable.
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

// A Windows language id keeps its primary language in the low 10 bits, so 0x0804 and 0x7c04 both
// give 0x004, Chinese, while 0x0444 gives 0x044 and not 0x004. Ids that name no language, such as
// 0x0000 and 0x0400, fall to English.
TEST(Texts, WindowsLanguageIdsCountByTheirPrimaryLanguage) {
  struct Case {
    uint16_t langId;
    Language expected;
  };
  const Case cases[] = {
      {0x0804, Language::Chinese},  // zh-CN
      {0x0404, Language::Chinese},  // zh-TW
      {0x0c04, Language::Chinese},  // zh-HK
      {0x1004, Language::Chinese},  // zh-SG
      {0x1404, Language::Chinese},  // zh-MO
      {0x0004, Language::Chinese},  // zh-Hans, neutral
      {0x7c04, Language::Chinese},  // zh-Hant, neutral
      {0x0409, Language::English},  // en-US
      {0x0809, Language::English},  // en-GB
      {0x0411, Language::English},  // ja-JP: no Chinese texts for Japanese
      {0x0412, Language::English},  // ko-KR
      {0x0407, Language::English},  // de-DE
      {0x0000, Language::English},  // neutral
      {0x0400, Language::English},  // the process default
      {0x0444, Language::English},  // tt-RU: the whole primary id counts, not its last digit
  };
  for (const Case& c : cases) EXPECT_EQ(languageFromLangId(c.langId), c.expected) << std::hex << c.langId;
}

namespace {

// Sets an environment variable (null: unsets it) and puts it back afterwards.
class ScopedVariable {
 public:
  // The old value is copied into a string before setenv, since the pointer getenv returned may not
  // stay valid once the variable changes. The optional tells an unset variable apart from an empty
  // one, so each is restored exactly as it was.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; every caller here passes a
  // string literal.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(Texts, OnLinuxTheUsersLanguageIsTheEnvironments) {
  struct Case {
    const char *lcAll, *lang;
    Language expected;
  };
  const Case cases[] = {
      {nullptr, "zh_CN.UTF-8", Language::Chinese},
      {"en_US.UTF-8", "zh_CN.UTF-8", Language::English},
      {"zh_TW.UTF-8", "C.UTF-8", Language::Chinese},
      {nullptr, nullptr, Language::English},
  };
  // LC_MESSAGES stays unset for the whole test so it can never outrank LANG; the loop's two
  // variables are restored at the end of each iteration, LANG first, since locals are destroyed in
  // reverse order.
  ScopedVariable lcMessages("LC_MESSAGES", nullptr);
  for (const Case& c : cases) {
    ScopedVariable lcAll("LC_ALL", c.lcAll);
    ScopedVariable lang("LANG", c.lang);
    EXPECT_EQ(userLanguage(), c.expected) << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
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
      {en.noSuchFile, zh.noSuchFile}, {en.notOfferedType, zh.notOfferedType}, {en.notFolder, zh.notFolder},
      {en.cannotOpen, zh.cannotOpen},
  };
  const Row expected[] = {
      {"Error", "错误"}, {"OK", "确定"},     {"Open File", "打开文件"}, {"Open Folder", "打开文件夹"},
      {"Up", "上一级"},  {"Cancel", "取消"}, {"Open", "打开"},          {"Choose", "选择"},
      {"This folder is empty", "此文件夹为空"},
      {"No such file: ", "文件不存在："},
      {"Not a file of the offered type: ", "不是所提供类型的文件："},
      {"Not a folder: ", "不是文件夹："},
      {"Cannot open: ", "无法打开："},
  };
  // A row added to only one table fails to compile instead of making the loop read past the end of
  // the other.
  static_assert(std::size(rows) == std::size(expected));
  // Both tables are indexed together, so they must list the words in the same order.
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(rows[i].english, expected[i].english);
    EXPECT_EQ(rows[i].chinese, expected[i].chinese);
  }
}
