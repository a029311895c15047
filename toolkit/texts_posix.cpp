/*
 * Reads the locale variables; getenv gives null for unset ones, which chooseLanguage skips.
 */
#include <cstdlib>

#include "toolkit/texts.h"

namespace toolkit {

Language userLanguage() {
  return chooseLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace toolkit
