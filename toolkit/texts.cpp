/*
 * Picks the user's language from locale variables or a Windows language identifier, and maps it to
 * one of two fixed tables of the layer's texts.
 */
#include "toolkit/texts.h"

namespace toolkit {

Language chooseLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (!value || !*value) continue;
    // The first set variable decides even when it is not Chinese: LC_ALL=C with LANG=zh_CN gives
    // English.
    return std::string_view(value).starts_with("zh") ? Language::Chinese : Language::English;
  }
  return Language::English;
}

Language languageFromLangId(uint16_t langId) {
  constexpr uint16_t primaryMask = 0x3ff, chinese = 0x04;  // LANG_CHINESE
  // Example: 0x0804 and 0x0404 both mask to 0x04, so both give Chinese.
  return (langId & primaryMask) == chinese ? Language::Chinese : Language::English;
}

const Texts& textsFor(Language language) {
  static constexpr Texts english{
      "Error", "OK", "Open File", "Open Folder", "Up", "Cancel", "Open", "Choose", "This folder is empty",
      "No such file: ", "Not a file of the offered type: ", "Not a folder: ", "Cannot open: "};
  static constexpr Texts chinese{
      "错误", "确定", "打开文件", "打开文件夹", "上一级", "取消", "打开", "选择", "此文件夹为空",
      "文件不存在：", "不是所提供类型的文件：", "不是文件夹：", "无法打开："};
  return language == Language::Chinese ? chinese : english;
}

const Texts& texts() {
  // A function-local static, set on the first call; later locale changes are not seen.
  static const Texts& chosen = textsFor(userLanguage());
  return chosen;
}

}  // namespace toolkit
