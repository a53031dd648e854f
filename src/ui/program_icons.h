#pragma once

#include <QIcon>

namespace lintwin {

// The pictures the windows show, drawn for this program.
QIcon openFolderIcon();   // the open button
QIcon magnifierIcon();    // the scan button, the window icon and the About picture
QIcon helpBalloonIcon();  // the About button
QIcon quitCrossIcon();    // the quit button

}  // namespace lintwin
