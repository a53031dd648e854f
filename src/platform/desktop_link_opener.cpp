/*
 * Passes the link to Qt's desktop services and returns their answer unchanged.
 */
#include "platform/desktop_link_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace lintwin {

bool DesktopLinkOpener::openLink(const QUrl& link) {
    return QDesktopServices::openUrl(link);
}

}  // namespace lintwin
