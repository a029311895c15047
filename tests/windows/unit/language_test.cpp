// Run by ctest under Wine once for each language of SLIVENTA_UI_LANGUAGE
// ("zh" or "en"), with Wine given the matching LC_ALL, from which it makes
// the user's UI language. The process's own locale variables are set to the
// other language: a Windows program goes by the UI language alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "toolkit/texts.h"

using toolkit::Language;

TEST(WindowsTexts, TheLanguageIsTheUsersUiLanguage) {
  const char* given = std::getenv("SLIVENTA_UI_LANGUAGE");
  ASSERT_TRUE(given) << "SLIVENTA_UI_LANGUAGE names the language Wine was started in";
  const Language expected = std::string_view(given) == "zh" ? Language::Chinese : Language::English;
  ASSERT_EQ(PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE, expected == Language::Chinese)
      << "Wine did not make the UI language from LC_ALL";

  const char* other = expected == Language::Chinese ? "en_US.UTF-8" : "zh_CN.UTF-8";
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::_putenv_s(name, other);

  EXPECT_EQ(toolkit::userLanguage(), expected);
  const toolkit::Texts& shown = toolkit::texts();
  const toolkit::Texts& wanted = toolkit::textsFor(expected);
  EXPECT_EQ(shown.ok, wanted.ok);
  EXPECT_EQ(shown.noSuchFile, wanted.noSuchFile);
}
