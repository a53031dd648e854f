#pragma once

#include "platform/link_opener.h"

namespace lintwin {

// Opens links with the desktop's mail program or browser.
class DesktopLinkOpener final : public LinkOpener {
public:
    bool openLink(const QUrl& link) override;
};

}  // namespace lintwin
