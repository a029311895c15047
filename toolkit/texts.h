#pragma once
// The layer's own texts (dialog titles, dismiss and navigation buttons), in
// the user's language. Texts set by the application are never translated.
#include <string_view>

namespace toolkit {

enum class Language { English, Chinese };

// Chinese when the first non-empty of LC_ALL, LC_MESSAGES and LANG starts
// with "zh"; English otherwise. Null stands for unset.
Language chooseLanguage(const char* lcAll, const char* lcMessages, const char* lang);

struct Texts {
  std::string_view error, ok, openFile, openFolder, up, cancel, open, choose, emptyFolder;
};

const Texts& textsFor(Language language);

// The texts for the language of the environment, chosen once. Any thread.
const Texts& texts();

}  // namespace toolkit
