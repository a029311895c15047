#include "toolkit/texts.h"

#include <cstdlib>

namespace toolkit {

Language chooseLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (!value || !*value) continue;
    return std::string_view(value).starts_with("zh") ? Language::Chinese : Language::English;
  }
  return Language::English;
}

const Texts& textsFor(Language language) {
  static constexpr Texts english{"Error", "OK",     "Open File", "Open Folder",
                                 "Up",    "Cancel", "Open",      "Choose",
                                 "This folder is empty"};
  static constexpr Texts chinese{"错误", "确定", "打开文件", "打开文件夹", "上一级",
                                 "取消", "打开", "选择",     "此文件夹为空"};
  return language == Language::Chinese ? chinese : english;
}

const Texts& texts() {
  static const Texts& chosen = textsFor(
      chooseLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
  return chosen;
}

}  // namespace toolkit
