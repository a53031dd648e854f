#pragma once

#include "finder/spill/group_sink.h"

namespace lintwin {

// The caller's end of a spilled scan: the printed groups, in the order of their first lines,
// on one thread. start() comes first, once the lines have all been read; finish() last, when
// every group has been handed over. Each returns false once the output has failed.
class GroupListing : public GroupSink {
public:
    // Whether the lines were decoded from UTF-16, which their printing may need to know.
    virtual bool start(bool decodedFromUtf16) = 0;
    virtual bool finish() = 0;
};

}  // namespace lintwin
