/*
 * Builds one context menu and shows it for two widgets, by right click or by keyboard. Its compare
 * entry opens a dialog that returns control at once; when that is accepted, the choices go into
 * the shared window state and the button's tip is rebuilt from there. The encoding entries belong
 * to a separate object, which is given the same busy test and whose signal is passed on as this
 * class's own.
 */
#include "ui/compare_popup.h"

#include "commands/comparison_texts.h"
#include "commands/main_window_state.h"
#include "ui/command_text.h"
#include "ui/comparison_dialog.h"
#include "ui/object_names.h"
#include "ui/shown_encoding_menu.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include <utility>

namespace lintwin {

ComparePopup::ComparePopup(MainWindowState& state, SourceDecoding& decoding,
                           const EncodingDetector& detector, QPushButton& scan,
                           QListView& sourceList, QString scanTip, QWidget* window)
    : QObject(window),
      m_state(state),
      m_scan(scan),
      m_scanTip(std::move(scanTip)),
      m_window(window),
      m_menu(new QMenu(window)) {
    m_menu->setObjectName(QLatin1String(object_name::kCompareMenu));
    QAction* compare = m_menu->addAction(commandText(comparison_text::kMenuEntry));
    compare->setObjectName(QLatin1String(object_name::kCompareEntry));
    connect(compare, &QAction::triggered, this, &ComparePopup::chooseComparison);
    // The choices wait while a command runs, which reads them.
    connect(m_menu, &QMenu::aboutToShow, this,
            [this, compare] { compare->setEnabled(!m_state.isBusy()); });
    popUpFrom(&scan, &scan);
    // A list's requests come in the coordinates of its viewport.
    popUpFrom(&sourceList, sourceList.viewport());

    auto* shownAs = new ShownEncodingMenu(
        decoding, detector, m_menu, [this] { return !m_state.isBusy(); }, this);
    connect(shownAs, &ShownEncodingMenu::chosen, this, &ComparePopup::encodingChosen);
}

void ComparePopup::popUpFrom(QWidget* widget, QWidget* origin) {
    // A right click asks where it points; the menu key and Shift+F10 ask at the widget, the
    // way every desktop spells them, whichever one the platform turns into a request.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // `origin` is the widget whose coordinates the request's point is in, so it does the mapping
    // to the screen.
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, origin](const QPoint& at) { m_menu->popup(origin->mapToGlobal(at)); });
    auto* keys = new QAction(widget);
    keys->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    // Both widgets register the same keys, so each pair must act only while its own widget has the
    // focus; a wider context would make the keys ambiguous.
    keys->setShortcutContext(Qt::WidgetShortcut);
    widget->addAction(keys);
    connect(keys, &QAction::triggered, this, [this, widget, origin] {
        // The menu opens at the middle of the widget, or for a list with a current row, at the
        // middle of that row.
        QPoint at = origin->rect().center();
        if (const auto* list = qobject_cast<QListView*>(widget);
            list != nullptr && list->currentIndex().isValid()) {
            at = list->visualRect(list->currentIndex()).center();
        }
        m_menu->popup(origin->mapToGlobal(at));
    });
}

void ComparePopup::chooseComparison() {
    // Tested again here because the entry is enabled or disabled only as the menu opens, and a
    // command may start after that. `m_dialog` turns null by itself once the dialog is deleted,
    // which lets the next one open.
    if (m_state.isBusy() || m_dialog != nullptr) {
        return;
    }
    m_dialog = new ComparisonDialog(m_state.comparison(), m_window);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, [this] {
        // Deletion on close waits for the event loop, so the dialog can still be read here.
        m_state.setComparison(m_dialog->comparison());
        showComparison();
    });
    m_dialog->open();
}

void ComparePopup::showComparison() {
    const std::string line = comparison_text::comparingLine(m_state.comparison());
    // Built from the kept `m_scanTip` rather than the present tip, so earlier lines do not pile
    // up.
    m_scan.setToolTip(line.empty() ? m_scanTip
                                   : m_scanTip + QLatin1Char('\n') + QString::fromStdString(line));
}

}  // namespace lintwin
