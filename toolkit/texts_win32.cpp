// Windows programs get no locale variables: the language is the one the user
// chose for Windows' own texts.
#include <windows.h>

#include "toolkit/texts.h"

namespace toolkit {

Language userLanguage() { return languageFromLangId(::GetUserDefaultUILanguage()); }

}  // namespace toolkit
