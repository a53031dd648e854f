#include "result_navigation.h"

#include "line_text.h"
#include "object_names.h"
#include "result_entry.h"
#include "system_clipboard.h"

#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>

namespace lintwin {

ResultNavigation::ResultNavigation(const LoadedText& sourceText, const ScanResults& scanResults,
                                   const SourceDecoding& decoding, QListView* results,
                                   QListView* source, QWidget* window)
    : QObject(window),
      m_sourceText(sourceText),
      m_scanResults(scanResults),
      m_decoding(decoding),
      m_results(results),
      m_resultViewport(results->viewport()),
      m_source(source),
      m_popup(new QMenu(QStringLiteral("Popup"), window)) {
    m_popup->setObjectName(QLatin1String(object_name::kResultsMenu));
    m_copy = m_popup->addAction(QStringLiteral("Copy selected line to clipboard"));
    m_copy->setObjectName(QLatin1String(object_name::kCopyEntry));
    connect(m_copy, &QAction::triggered, this, &ResultNavigation::copySelectedSourceLine);

    // A click on an entry, and moving the selection with the keys, both show the source.
    connect(m_results, &QListView::clicked, this, &ResultNavigation::showSourceOfSelectedResult);
    connect(m_results->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultNavigation::showSourceOfSelectedResult);

    m_resultViewport->installEventFilter(this);
    m_results->installEventFilter(this);
    m_source->installEventFilter(this);
}

bool ResultNavigation::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_resultViewport &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The popup copies the line of the entry pointed at, so the press selects that
            // entry and its line first, as a left click does; below the entries it keeps
            // the selection there is.
            const QPoint position = mouse->position().toPoint();
            if (type == QEvent::MouseButtonPress) {
                selectResultAt(position);
            } else if (type == QEvent::MouseButtonRelease &&
                       m_resultViewport->rect().contains(position)) {
                popUpCopyMenu(mouse->globalPosition().toPoint());
            }
            return true;
        }
    }
    if ((watched == m_source || watched == m_results) && type == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copySelectedSourceLine();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ResultNavigation::showSourceOfSelectedResult() {
    const QModelIndexList selected = m_results->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    const std::optional<std::size_t> line =
        sourceLineOfResult(m_scanResults, static_cast<std::size_t>(selected.first().row()));
    if (!line || *line >= static_cast<std::size_t>(m_source->model()->rowCount())) {
        return;
    }
    const QModelIndex source = m_source->model()->index(static_cast<int>(*line), 0);
    m_source->selectionModel()->setCurrentIndex(source, QItemSelectionModel::ClearAndSelect);
    m_source->scrollTo(source, QAbstractItemView::PositionAtCenter);
}

void ResultNavigation::selectResultAt(const QPoint& position) {
    const QModelIndex entry = m_results->indexAt(position);
    if (!entry.isValid()) {
        return;
    }
    m_results->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    // An entry selected already changes no selection, yet its line is selected again.
    showSourceOfSelectedResult();
}

std::optional<std::size_t> ResultNavigation::selectedSourceLine() const {
    const QModelIndexList selected = m_source->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(selected.first().row());
}

void ResultNavigation::popUpCopyMenu(const QPoint& globalPosition) {
    // With no source line selected there is nothing to copy, and the clipboard stays as is.
    m_copy->setEnabled(selectedSourceLine().has_value());
    m_popup->popup(globalPosition);
}

void ResultNavigation::copySelectedSourceLine() {
    const std::optional<std::string_view> line = sourceLineText(m_sourceText, selectedSourceLine());
    if (!line) {
        return;
    }
    if (m_decoding.decodesUnchanged(*line)) {
        // Decoding a line of many megabytes at once would hold the window up.
        putUtf8TextOnClipboard(QByteArray(line->data(), static_cast<qsizetype>(line->size())));
    } else {
        putTextOnClipboard(lineText(m_decoding, *line));
    }
}

}  // namespace lintwin
