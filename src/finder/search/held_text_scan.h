#pragma once

#include "finder/comparison_keys.h"
#include "finder/loaded_text.h"
#include "finder/scan_results.h"
#include "finder/search/search_failure.h"
#include "finder/system_memory.h"

#include <cstddef>
#include <variant>

namespace lintwin {

// The results of scanning a text held in memory, within `memoryAvailable` and on `workers`
// threads, or why the scan could not begin or go on. Lines compared other than byte for byte
// are scanned as comparison keys of their own; the results still name the text's lines.
std::variant<ScanResults, SearchFailure> scanHeldText(const LoadedText& text,
                                                      const Comparison& comparison,
                                                      const MemoryProbe& memoryAvailable,
                                                      std::size_t workers);

// Whether memory is what a scan lacked: then scratch files may do what it could not.
bool forWantOfMemory(const SearchFailure& failure);

}  // namespace lintwin
