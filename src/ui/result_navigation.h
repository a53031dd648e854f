#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <optional>

class QAction;
class QListView;
class QMenu;
class QPoint;

namespace lintwin {

class GroupOrder;
class LoadedText;
class SourceDecoding;
struct ScanResults;

// What the results list offers: selecting an entry selects its line in the source list and
// brings it into view; the right button selects the entry under it the same way, then pops up
// the results menu, whose one entry copies the line selected in the source; Ctrl+C in either list
// copies that line too. A line of many megabytes reaches the clipboard a moment after the
// command, unless another copy or a new text came first.
class ResultNavigation final : public QObject {
    Q_OBJECT

public:
    // The popup menu belongs to `window`. The rows of `results` show the entries in `order`,
    // which outlives this.
    ResultNavigation(const LoadedText& sourceText, const ScanResults& scanResults,
                     const SourceDecoding& decoding, const GroupOrder& order, QListView* results,
                     QListView* source, QWidget* window);

    // The results menu, for entries of others below its own.
    QMenu* popupMenu() const { return m_popup; }

    // Selects result `entry` and brings it into view, for a source line chosen already: the
    // source list stays where it is.
    void showEntry(std::size_t entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSourceOfSelectedResult();
    void selectResultAt(const QPoint& position);
    void popUpCopyMenu(const QPoint& globalPosition);
    void copySelectedSourceLine();
    void copyLongLineLater(std::size_t line, std::size_t bytes);
    std::optional<std::size_t> selectedSourceLine() const;

    const LoadedText& m_sourceText;
    const ScanResults& m_scanResults;
    const SourceDecoding& m_decoding;
    const GroupOrder& m_order;
    QListView* m_results;
    QWidget* m_resultViewport;
    QListView* m_source;
    QMenu* m_popup;
    QAction* m_copy;
    // Counts copies asked for and texts replaced; a late copy of an older count is dropped.
    std::uint64_t m_copyGeneration = 0;
    // An entry is being selected for the source line chosen already.
    bool m_followingSource = false;
};

}  // namespace lintwin
