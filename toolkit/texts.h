#pragma once
// The layer's own texts (dialog titles, dismiss and navigation buttons, the
// file dialogs' notices), in the user's language. Texts set by the
// application are never translated.
#include <cstdint>
#include <string_view>

namespace toolkit {

enum class Language { English, Chinese };

// Chinese when the first non-empty of LC_ALL, LC_MESSAGES and LANG starts
// with "zh"; English otherwise. Null stands for unset.
Language chooseLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// Chinese when the primary language of a Windows language identifier (its
// low ten bits) is Chinese, whatever the script or region; English otherwise.
Language languageFromLangId(uint16_t langId);

// The user's language: on Windows from the user's UI language, elsewhere
// from the locale variables. Any thread.
Language userLanguage();

struct Texts {
  std::string_view error, ok, openFile, openFolder, up, cancel, open, choose, emptyFolder;
  // The file dialogs' notices, each put before the path it is about
  // (cannotOpen also before the system's reason, on a line of its own).
  std::string_view noSuchFile, notOfferedType, notFolder, cannotOpen;
};

const Texts& textsFor(Language language);

// The texts for the user's language, chosen once. Any thread.
const Texts& texts();

}  // namespace toolkit
