#include "ui/result_navigation.h"

#include "finder/result_entry.h"
#include "platform/system_clipboard.h"
#include "ui/group_order.h"
#include "ui/line_text.h"
#include "ui/object_names.h"

#include <QFutureWatcher>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPromise>
#include <QThreadPool>

#include <cstring>
#include <memory>

namespace lintwin {
namespace {

// Above this the fresh buffer the clipboard owns is faulted in away from the window.
constexpr std::size_t kLateCopyBytes = std::size_t{4} << 20;

// A buffer of `bytes` bytes whose pages the kernel has handed out already.
QByteArray touchedBuffer(std::size_t bytes) {
    QByteArray buffer(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    char* data = buffer.data();
    for (std::size_t at = 0; at < bytes; at += 4096) {
        data[at] = 0;
    }
    return buffer;
}

}  // namespace

ResultNavigation::ResultNavigation(const LoadedText& sourceText, const ScanResults& scanResults,
                                   const SourceDecoding& decoding, const GroupOrder& order,
                                   QListView* results, QListView* source, QWidget* window)
    : QObject(window),
      m_sourceText(sourceText),
      m_scanResults(scanResults),
      m_decoding(decoding),
      m_order(order),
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
    // The source list is reset whenever its text is replaced.
    connect(m_source->model(), &QAbstractItemModel::modelReset, this,
            [this] { ++m_copyGeneration; });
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

void ResultNavigation::showEntry(std::size_t entry) {
    if (entry >= static_cast<std::size_t>(m_results->model()->rowCount())) {
        return;
    }
    // The entry's row, where the list shows its groups in an order of its own.
    const std::size_t row = m_order.rowOfEntry(entry);
    const QModelIndex index = m_results->model()->index(static_cast<int>(row), 0);
    m_followingSource = true;
    m_results->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_followingSource = false;
    m_results->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void ResultNavigation::showSourceOfSelectedResult() {
    if (m_followingSource) {
        return;
    }
    const QModelIndexList selected = m_results->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    const auto row = static_cast<std::size_t>(selected.first().row());
    const std::optional<std::size_t> line =
        sourceLineOfResult(m_scanResults, m_order.entryOfRow(row));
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
    ++m_copyGeneration;
    if (m_decoding.decodesUnchanged(*line)) {
        if (line->size() > kLateCopyBytes) {
            copyLongLineLater(*selectedSourceLine(), line->size());
            return;
        }
        // Decoding a line of many megabytes at once would hold the window up.
        putUtf8TextOnClipboard(QByteArray(line->data(), static_cast<qsizetype>(line->size())));
    } else {
        putTextOnClipboard(lineText(m_decoding, *line));
    }
}

void ResultNavigation::copyLongLineLater(std::size_t line, std::size_t bytes) {
    // The worker touches only its own new memory, never the loaded text, which an Open may
    // replace meanwhile; the line is copied into the buffer here, once it is known to stand.
    const std::uint64_t generation = m_copyGeneration;
    auto promise = std::make_shared<QPromise<QByteArray>>();
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, line] {
        watcher->deleteLater();
        QFuture<QByteArray> future = watcher->future();
        if (generation != m_copyGeneration || future.resultCount() == 0) {
            return;
        }
        QByteArray buffer = future.takeResult();
        const std::optional<std::string_view> text = sourceLineText(m_sourceText, line);
        if (!text || static_cast<qsizetype>(text->size()) != buffer.size()) {
            return;
        }
        std::memcpy(buffer.data(), text->data(), text->size());
        putUtf8TextOnClipboard(buffer);
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, bytes] {
        promise->start();
        promise->addResult(touchedBuffer(bytes));
        promise->finish();
    });
}

}  // namespace lintwin
