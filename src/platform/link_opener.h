#pragma once

class QUrl;

namespace lintwin {

// Hands a link (a mail address, a web page) to whatever the desktop opens it with.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;

    // False when nothing could open it; callers show nothing either way.
    virtual bool openLink(const QUrl& link) = 0;
};

}  // namespace lintwin
