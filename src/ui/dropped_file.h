#pragma once

#include <optional>
#include <string>

class QMimeData;

namespace lintwin {

// The file a drag carries, when it carries exactly one and that one is on this machine;
// the name as the system spells it. Anything else is not for this window to open.
std::optional<std::string> droppedFile(const QMimeData& data);

}  // namespace lintwin
