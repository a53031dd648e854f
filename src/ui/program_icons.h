#pragma once

#include <QIcon>

namespace lintwin {

// The pictures the windows show, drawn for this program.
QIcon openFolderIcon();   // cmdOpen
QIcon magnifierIcon();    // cmdStart, the window icon and the About picture
QIcon helpBalloonIcon();  // Command1
QIcon quitCrossIcon();    // cmdQuit

}  // namespace lintwin
