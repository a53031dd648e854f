/*
 * Reads the codeset of the locale in force, so setlocale() must have run first: the initial C
 * locale yields an empty text.
 */
#include "platform/locale_encoding.h"

#include <langinfo.h>

#include <string_view>

namespace lintwin {

std::string localeEncoding() {
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr) {
        return {};
    }
    const std::string_view name(codeset);
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") {
        return {};
    }
    return std::string(name);
}

}  // namespace lintwin
