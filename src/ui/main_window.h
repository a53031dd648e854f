#pragma once

#include "platform/uchardet_detector.h"
#include "ui/group_order.h"
#include "ui/main_window_layout.h"
#include "ui/source_decoding.h"
#include "ui/twip_scale.h"
#include "ui/window_services.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QListView;
class QMimeData;
class QProgressBar;

namespace lintwin {

class AboutDialog;
class FileDetailsLabel;
class PictureButton;
class QtWindowPlatform;
class MarkedScrollBar;
class OccurrenceMarks;
class ListFinding;
class ResultActions;
class ResultNavigation;
class ResultEntriesModel;
class SourceLinesModel;
class WidgetDisplay;

// The main window: the source list, the results, the buttons that run Open, Scan, About and
// Quit-or-Stop, the progress meter and the status line. The commands themselves live in
// MainWindowState; this window shows what they report and passes the user's actions on.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const WindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens `path`, named on the command line or dropped on the idle window, as Open does
    // once the file dialog has answered; but a name that cannot be opened is not passed over
    // quietly: the status line gives it with the reason.
    void openFile(const std::string& path);

    // Shows the window at its designed size in the middle of the screen.
    void showCentred();

    // Whether a load or a scan is running.
    Activity activity() const;

    // Shows the held file's name, lines, groups and shown encoding in the status bar's
    // details field; called whenever one of them may have changed.
    void showFileDetails();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createActionFrame(QWidget* client);
    void createSourceFrame(QWidget* client);
    void createDuplicatesFrame(QWidget* client);
    void createStatusLine();
    void connectCommands();
    void startUp();
    void runSlice();
    void followSourceEncoding();
    void followChosenGroup();
    void showSourceEncoding();

    void applyWindowSize();
    // Sizes and places the buttons for their font; returns where the last one ends.
    int placeButtons();
    void centreOnScreen();
    void followFrame();
    void showAbout();
    // The file a drag would open here now, if any.
    std::optional<std::string> fileToDrop(const QMimeData* data) const;

    WindowServices m_services;
    TwipScale m_scale;
    MainWindowLayout m_layout;
    std::unique_ptr<QtWindowPlatform> m_platform;
    std::unique_ptr<WidgetDisplay> m_display;
    std::unique_ptr<MainWindowState> m_state;
    UchardetDetector m_encodingDetector;
    SourceDecoding m_decoding{m_encodingDetector};
    std::string m_decodedFile;  // the file whose text m_decoding shows
    GroupOrder m_groupOrder{m_state->results()};

    QGroupBox* m_actionFrame = nullptr;
    PictureButton* m_open = nullptr;
    PictureButton* m_scan = nullptr;
    PictureButton* m_aboutButton = nullptr;
    PictureButton* m_quit = nullptr;
    QProgressBar* m_meter = nullptr;
    QGroupBox* m_sourceFrame = nullptr;
    QListView* m_sourceList = nullptr;
    OccurrenceMarks* m_marks = nullptr;
    SourceLinesModel* m_sourceLines = nullptr;
    QGroupBox* m_duplicatesFrame = nullptr;
    QListView* m_resultList = nullptr;
    ResultEntriesModel* m_results = nullptr;
    QLabel* m_statusText = nullptr;
    FileDetailsLabel* m_fileDetails = nullptr;
    ResultNavigation* m_navigation = nullptr;
    ResultActions* m_resultActions = nullptr;
    ListFinding* m_finding = nullptr;
    QPointer<AboutDialog> m_aboutDialog;
    // Shown before the window manager framed it: centre again once the frame is known.
    bool m_centreWhenFramed = false;
    // Closed while busy: closes once the stopped command has ended.
    bool m_closeWhenIdle = false;
    // The Quit button's press began while it read "Stop".
    bool m_quitPressedOnStop = false;
};

}  // namespace lintwin
