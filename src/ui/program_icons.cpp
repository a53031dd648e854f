/*
 * Each function builds a QIcon from an SVG in the Qt resources, so its path must match a resource
 * name.
 */
#include "ui/program_icons.h"

namespace lintwin {

QIcon openFolderIcon() {
    return QIcon(QStringLiteral(":/icons/open_folder.svg"));
}

QIcon magnifierIcon() {
    return QIcon(QStringLiteral(":/icons/magnifier.svg"));
}

QIcon helpBalloonIcon() {
    return QIcon(QStringLiteral(":/icons/help_balloon.svg"));
}

QIcon quitCrossIcon() {
    return QIcon(QStringLiteral(":/icons/quit_cross.svg"));
}

}  // namespace lintwin
