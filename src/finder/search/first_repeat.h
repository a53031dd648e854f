#pragma once

#include "finder/byte_source.h"
#include "finder/search/repeat_search.h"
#include "finder/search/search_failure.h"
#include "finder/spill/scratch_space.h"
#include "finder/system_memory.h"

#include <memory>
#include <variant>

namespace lintwin {

// Whether `source` has a line that occurs more than once under the options' comparison,
// read only as far as its first repeat. The keys of the lines seen are held within the
// budget; once they would not fit, the whole search is run instead, a stream's bytes read so
// far read again first. Empty keys are never repeats, as in the listing.
std::variant<bool, SearchFailure> hasRepeatedLine(std::unique_ptr<ByteSource> source,
                                                  const RepeatSearchOptions& options,
                                                  const MemoryProbe& memoryAvailable,
                                                  ScratchSpace& space);

}  // namespace lintwin
