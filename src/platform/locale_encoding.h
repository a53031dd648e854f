#pragma once

#include <string>

namespace lintwin {

// The name of the character encoding of the program's locale (e.g. "KOI8-R"), or an empty
// text when the locale speaks plain ASCII, which says nothing about other bytes.
std::string localeEncoding();

}  // namespace lintwin
