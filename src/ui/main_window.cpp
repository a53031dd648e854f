/*
 * Builds the main window and ties its widgets to one MainWindowState, which holds the source text
 * and the scan results. Buttons, keys and drops call that state, and the platform's slice handler
 * carries its work on through runSlice(). Signals of the two list models keep the encoding, the
 * occurrence marks and the file details up to date. Resizing, showing, framing, a new font or
 * style and a find bar opening or closing all end in applyWindowSize(), which places the widgets.
 */
#include "ui/main_window.h"

#include "build_settings.h"
#include "commands/detail_texts.h"
#include "platform/qt_window_platform.h"
#include "program_version.h"
#include "ui/about_dialog.h"
#include "ui/button_column.h"
#include "ui/compare_popup.h"
#include "ui/dropped_file.h"
#include "ui/file_details_label.h"
#include "ui/group_order_choice.h"
#include "ui/group_size_delegate.h"
#include "ui/group_steps.h"
#include "ui/held_key_filter.h"
#include "ui/line_list_view.h"
#include "ui/list_finding.h"
#include "ui/marked_scroll_bar.h"
#include "ui/object_names.h"
#include "ui/occurrence_marks.h"
#include "ui/picture_button.h"
#include "ui/program_icons.h"
#include "ui/result_actions.h"
#include "ui/result_entries_model.h"
#include "ui/result_navigation.h"
#include "ui/source_lines_model.h"
#include "ui/source_navigation.h"
#include "ui/status_label.h"
#include "ui/widget_display.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>

#include <algorithm>
#include <iterator>
#include <vector>

namespace lintwin {

namespace {

// Lengths here are twips unless marked otherwise, and m_scale turns them into pixels. At 96 dpi 15
// twips make a pixel, so this width is 443 pixels.
constexpr float kClientWidth = 6645;
constexpr float kClientHeight = 6285;
constexpr float kStatusLineHeight = 375;
constexpr int kSmallestOuterSide = 400;  // pixels
constexpr float kButtonLeft = 240;
constexpr float kButtonWidth = 855;
constexpr float kButtonHeight = 735;
// The tops are 840 apart and a button is 735 high, which leaves a gap of 105 between two buttons.
constexpr float kButtonTops[] = {360, 1200, 2040, 2880};

// Given to both the Scan button and the compare popup, so that the two say the same.
const QString kScanTip = QStringLiteral("Scan source for duplicates");

QString banner() {
    return QStringLiteral("Lintwin Zaru ") + QLatin1String(kProgramVersion) +
           QStringView(u" \u00A9 ").toString() + QString::fromUtf8(build::kAuthorCredit);
}

QGroupBox* createFrame(QWidget* parent, const char* name, const QString& caption) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

// The frame owns the list, but a view does not own its model, so the caller must give the model an
// owner of its own.
LineListView* createLineList(QWidget* frame, const char* name, const QString& tip,
                             GrowingListModel* model) {
    auto* list = new LineListView(frame);
    // Row backgrounds suit the list as a style sheet leaves it.
    QObject::connect(list, &LineListView::paletteChanged, model,
                     [list, model] { model->setListPalette(list->palette()); });
    list->setObjectName(QLatin1String(name));
    list->setToolTip(tip);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row wider than the list is cut at the list's edge: eliding measures a tab narrower
    // than it is drawn, so that entries with longer numbers would end further left.
    list->setTextElideMode(Qt::ElideNone);
    list->setWordWrap(false);
    list->setModel(model);
    return list;
}

}  // namespace

// Members are initialised in the order the class declares them, so m_display and m_platform must
// be declared before m_state, whose initialiser dereferences both.
MainWindow::MainWindow(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      m_services(services),
      m_scale(TwipScale::forScreen(screen())),
      m_platform(std::make_unique<QtWindowPlatform>(services.chooser, services.saveChooser, this,
                                                    services.endProgram)),
      m_display(std::make_unique<WidgetDisplay>()),
      m_state(std::make_unique<MainWindowState>(*m_display, *m_platform, services.files,
                                                services.pacing, services.memoryAvailable)) {
    setObjectName(QLatin1String(object_name::kMainWindow));
    setWindowTitle(QStringLiteral("Lintwin Zaru"));
    setWindowIcon(magnifierIcon());
    setAcceptDrops(true);
    // Installed on the application, the filter sees the events of every widget, not just this
    // window's. Qt drops it when the window, its parent, deletes it.
    QCoreApplication::instance()->installEventFilter(new HeldKeyFilter(this));

    auto* client = new QWidget(this);
    setCentralWidget(client);
    // These four calls come first because the objects made below are handed the lists, models and
    // buttons they create.
    createActionFrame(client);
    createSourceFrame(client);
    createDuplicatesFrame(client);
    createStatusLine();
    // Made before the result actions and the order choice, which both take its popup menu.
    m_navigation = new ResultNavigation(m_state->sourceText(), m_state->results(), m_decoding,
                                        m_groupOrder, m_resultList, m_sourceList, this);
    m_resultActions = new ResultActions(*m_state, m_decoding, m_navigation->popupMenu(), this);
    new SourceNavigation(m_state->results(), *m_navigation, *m_sourceList, *this);
    m_finding = new ListFinding(*m_sourceList, *m_resultList, *this);
    connect(m_finding, &ListFinding::barsChanged, this, &MainWindow::applyWindowSize);
    // The results model, the navigation, this choice and GroupSteps are all given the same
    // m_groupOrder, and followChosenGroup() reads it too. Giving one of them another order would
    // make its rows stand for other entries than the list shows.
    new GroupOrderChoice(
        m_groupOrder, m_results, m_resultList, m_navigation->popupMenu(), services.memoryAvailable,
        [this](const QString& problem) { m_statusText->setText(problem); }, this);
    new GroupSteps(m_groupOrder, m_state->results(), m_resultList);
    auto* popup = new ComparePopup(*m_state, m_decoding, m_encodingDetector, *m_scan, *m_sourceList,
                                   kScanTip, this);
    connect(popup, &ComparePopup::encodingChosen, this, [this](bool linesChanged) {
        // Both lists show decoded text, so both are refreshed when the choice changes the lines.
        // The encoding's name is shown again either way.
        if (linesChanged) {
            m_sourceLines->refreshAll();
            m_results->refreshAll();
        }
        showSourceEncoding();
    });
    followSourceEncoding();
    followChosenGroup();

    // The widgets and models named here must all exist by now.
    m_display->bind({.window = this,
                     .open = m_open,
                     .scan = m_scan,
                     .quit = m_quit,
                     .status = m_statusText,
                     .meter = m_meter,
                     .sourceLines = m_sourceLines,
                     .results = m_results});
    m_platform->setSliceHandler([this] { runSlice(); });
    connectCommands();
    startUp();
}

// Defined here, where the types the unique_ptr members hold are complete, as deleting them
// requires.
MainWindow::~MainWindow() = default;

void MainWindow::createActionFrame(QWidget* client) {
    m_actionFrame = createFrame(client, object_name::kActionFrame, QStringLiteral("Action"));
    const auto addButton = [this](const char* name, const QIcon& picture, const QString& caption,
                                  const QString& tip, float top) {
        auto* button = new PictureButton(picture, caption, m_actionFrame);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        // Only a first place: applyWindowSize() sets the buttons again through placeButtons(),
        // which also allows for their font.
        button->setGeometry(m_scale.pixels(kButtonLeft, top, kButtonWidth, kButtonHeight));
        // Enter presses the focused button, as on any dialog.
        button->setAutoDefault(true);
        return button;
    };
    m_open = addButton(object_name::kOpenButton, openFolderIcon(), QStringLiteral("Open"),
                       QStringLiteral("Open text file as source"), kButtonTops[0]);
    // A main window does not press its default button on Enter as a dialog does; keyPressEvent()
    // does that for Open.
    m_open->setDefault(true);
    m_scan = addButton(object_name::kScanButton, magnifierIcon(), QStringLiteral("Scan"), kScanTip,
                       kButtonTops[1]);
    m_aboutButton = addButton(object_name::kAboutButton, helpBalloonIcon(), QStringLiteral("About"),
                              QStringLiteral("Display info about program"), kButtonTops[2]);
    m_quit = addButton(object_name::kQuitButton, quitCrossIcon(), QStringLiteral("Quit"),
                       QStringLiteral("Quit program"), kButtonTops[3]);

    m_meter = new QProgressBar(m_actionFrame);
    m_meter->setObjectName(QLatin1String(object_name::kMeter));
    m_meter->setToolTip(QStringLiteral("Progress meter"));
    m_meter->setAccessibleName(QStringLiteral("Progress"));
    m_meter->setOrientation(Qt::Vertical);
    m_meter->setTextVisible(false);
}

void MainWindow::createSourceFrame(QWidget* client) {
    m_sourceFrame = createFrame(client, object_name::kSourceFrame, QStringLiteral("Source"));
    // Made first, since both the model and the scroll bar below are given the marks.
    m_marks = new OccurrenceMarks(this);
    m_sourceLines = new SourceLinesModel(m_state->sourceText(), m_decoding, *m_marks, this);
    LineListView* lines = createLineList(
        m_sourceFrame, object_name::kSourceList,
        QStringLiteral("This contains the source to be scanned for duplicates"), m_sourceLines);
    lines->showLineNumbers();
    m_sourceList = lines;
    m_sourceList->setAccessibleName(QStringLiteral("Source"));
    // The list takes ownership of the scroll bar and deletes the one it had. The bar is given a
    // function rather than a number because the row count changes as rows come in.
    m_sourceList->setVerticalScrollBar(
        new MarkedScrollBar(*m_marks, [rows = m_sourceLines] { return rows->rowCount(); }));
}

void MainWindow::createDuplicatesFrame(QWidget* client) {
    m_duplicatesFrame =
        createFrame(client, object_name::kDuplicatesFrame, QStringLiteral("Duplicates"));
    m_results = new ResultEntriesModel(m_state->sourceText(), m_state->results(), m_decoding,
                                       m_groupOrder, this);
    m_resultList = createLineList(
        m_duplicatesFrame, object_name::kResultsList,
        QStringLiteral("This list contains all duplicates found. Left click to view source. "
                       "Right click to copy selected line to clipboard."),
        m_results);
    m_resultList->setAccessibleName(QStringLiteral("Duplicates"));
    // A view does not own its delegate, so the delegate gets the list as its parent to be deleted
    // with it.
    m_resultList->setItemDelegate(new GroupSizeDelegate(m_resultList));
}

void MainWindow::createStatusLine() {
    QStatusBar* line = statusBar();
    line->setObjectName(QLatin1String(object_name::kStatusLine));
    line->setFixedHeight(m_scale.pixelsY(kStatusLineHeight));
    // A permanent widget, so that the tips shown while hovering never replace the text.
    m_statusText = new StatusLabel(line);
    m_statusText->setObjectName(QLatin1String(object_name::kStatusText));
    // The stretch of 1 gives the text all the room that the file details, added below without
    // stretch, do not need.
    line->addPermanentWidget(m_statusText, 1);
    m_fileDetails = new FileDetailsLabel(m_statusText, line);
    m_fileDetails->setObjectName(QLatin1String(object_name::kFileDetails));
    line->addPermanentWidget(m_fileDetails);
}

void MainWindow::connectCommands() {
    connect(m_open, &QPushButton::clicked, this, [this] { m_state->open(); });
    connect(m_scan, &QPushButton::clicked, this, [this] { m_state->scan(); });
    // One button serves as Quit and as Stop, so the press records which of the two it was.
    // QAbstractButton::click() emits pressed before clicked, so the flag is also set afresh when
    // Esc clicks the button through keyPressEvent().
    connect(m_quit, &QPushButton::pressed, this,
            [this] { m_quitPressedOnStop = m_state->isBusy(); });
    connect(m_quit, &QPushButton::clicked, this, [this] {
        // A press aimed at Stop stays a Stop when the work ends before the release.
        if (m_quitPressedOnStop) {
            m_state->stop();
        } else {
            m_state->quitOrStop();
        }
    });
    connect(m_aboutButton, &QPushButton::clicked, this, &MainWindow::showAbout);
    // Each waits while a command runs, as its button does; none stops one.
    const auto addKeys = [this](const QKeySequence& keys, auto command) {
        // The check is made when the key is pressed. A key pressed during a load or scan is
        // dropped, not kept for later.
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, command] {
            if (!m_state->isBusy()) {
                command();
            }
        });
    };
    addKeys(QKeySequence(Qt::Key_F5), [this] { m_state->reload(); });
    addKeys(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { m_state->open(); });
    addKeys(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { m_state->quit(); });
    // A new scan's groups are not known until it ends.
    connect(m_results, &QAbstractItemModel::modelReset, this, &MainWindow::showFileDetails);

    // Each pair begins with the widget the last one ended with. Qt puts the second widget right
    // behind the first, so the pairs must stay in this order to form one chain.
    setTabOrder(m_open, m_scan);
    setTabOrder(m_scan, m_aboutButton);
    setTabOrder(m_aboutButton, m_quit);
    setTabOrder(m_quit, m_resultList);
    setTabOrder(m_resultList, m_sourceList);
}

// There is no source yet, so Scan is off and the meter stands at its full value.
void MainWindow::startUp() {
    m_meter->setRange(0, 100);
    m_meter->setValue(100);
    m_statusText->setText(banner());
    m_scan->setEnabled(false);
    m_open->setFocus(Qt::OtherFocusReason);
}

// The encoding follows the source model. A reset starts it anew for the next text, and each batch
// of inserted rows lets m_decoding look at the text held so far. When update() returns true, rows
// already shown were decoded another way, so both lists are refreshed.
void MainWindow::followSourceEncoding() {
    connect(m_sourceLines, &QAbstractItemModel::modelReset, this, [this] {
        // The file read again, by F5 or after a save over it, keeps the encoding chosen.
        if (m_state->fileName() == m_decodedFile) {
            m_decoding.resetKeepingChoice();
        } else {
            m_decoding.reset();
        }
        // Stored only after the comparison above; set earlier, it would make every file look like
        // the one read before.
        m_decodedFile = m_state->fileName();
        showSourceEncoding();
    });
    connect(m_sourceLines, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_decoding.update(m_state->sourceText())) {
            m_sourceLines->refreshAll();
            m_results->refreshAll();
            showSourceEncoding();
        }
    });
}

void MainWindow::followChosenGroup() {
    // setModel() gives a view a new selection model, so this connection must be made after
    // createDuplicatesFrame() has set the model. Setting another model later would leave it tied
    // to the old selection.
    connect(m_resultList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList chosen = m_resultList->selectionModel()->selectedRows();
        // An emptied selection changes nothing here, so the marks of the last chosen group stay
        // until another is chosen or a model is reset.
        if (!chosen.isEmpty()) {
            const auto row = static_cast<std::size_t>(chosen.first().row());
            // A row's place in the list need not be its entry's place in the results, so the row
            // goes through the group order first.
            m_marks->markGroupOf(m_state->results(), m_groupOrder.entryOfRow(row));
        }
    });
    // A new file or a new scan leaves nothing to mark.
    connect(m_sourceLines, &QAbstractItemModel::modelReset, m_marks, &OccurrenceMarks::clear);
    connect(m_results, &QAbstractItemModel::modelReset, m_marks, &OccurrenceMarks::clear);
}

void MainWindow::showSourceEncoding() {
    const QString description = m_decoding.description();
    m_sourceFrame->setToolTip(description);
    m_sourceList->setAccessibleDescription(description);
    // The file details name the encoding too, so they must change with it.
    showFileDetails();
}

// Called whenever one of the parts may have changed: the encoding, the results or the end of a
// piece of work. Without a held file the details are emptied.
void MainWindow::showFileDetails() {
    const std::string_view path = m_state->heldFileName();
    if (path.empty()) {
        m_fileDetails->showDetails({}, 0, {});
        return;
    }
    // The groups of a stopped scan are some of them; none are known before a scan ends.
    const ScanResults& results = m_state->results();
    // Keeps "none found" apart from "not known". A complete scan without duplicates gives a count
    // of 0, a stopped one that found 5 groups gives 5, and with no scan the count is left out.
    const bool scanned = m_state->resultsComplete() || results.groupCount() > 0;
    // Kept in a variable because the details below take a view into its bytes, which must live
    // until the text is built.
    const QByteArray encoding = m_decoding.encodingName().toUtf8();
    const std::string details = detail_text::fileDetails(
        {.path = path,
         .lineCount = m_state->sourceText().lineCount(),
         .groupCount = scanned ? std::optional<std::uint64_t>(results.groupCount()) : std::nullopt,
         .encoding = std::string_view(encoding.constData(), encoding.size())});
    const std::string_view name = detail_text::fileName(path);
    m_fileDetails->showDetails(
        QString::fromStdString(details),
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).size(),
        QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

void MainWindow::openFile(const std::string& path) {
    m_state->openNamedFile(path);
}

Activity MainWindow::activity() const {
    return m_state->activity();
}

void MainWindow::runSlice() {
    // Read before the slice runs, so that the details are renewed just once, by the slice in which
    // the work ends.
    const bool wasBusy = m_state->isBusy();
    m_state->runSlice();
    if (wasBusy && !m_state->isBusy()) {
        showFileDetails();
    }
    // Carries out a close that closeEvent() put off. The flag is cleared first, and as the state
    // is now idle, the closeEvent() that close() brings on lets the window go.
    if (m_closeWhenIdle && !m_state->isBusy()) {
        m_closeWhenIdle = false;
        close();
    }
}

void MainWindow::showCentred() {
    resize(m_scale.pixels(kClientWidth, kClientHeight));
    winId();  // some platforms know the frame once the native window exists
    centreOnScreen();
    // Equal sizes mean that the frame is not known yet, so the centring above was done without it
    // and followFrame() is to repeat it. This is set before show(), whose events may already lead
    // there.
    m_centreWhenFramed = frameGeometry().size() == size();
    show();
}

void MainWindow::centreOnScreen() {
    // move() places the corner of the frame, so half the outer size is taken off, not half the
    // client's. On a 1920 x 1080 screen at the origin the centre is (959, 539), and an outer size
    // of 443 x 447 goes to (738, 316).
    const QSize outer = frameGeometry().size();
    move(screen()->geometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Keys the focused control left alone: Enter opens a file, Esc quits or stops.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_open->isEnabled()) {
                m_open->click();
            }
            // Accepted even when the button is disabled, so that the key goes no further.
            event->accept();
            return;
        case Qt::Key_Escape:
            if (m_quit->isEnabled()) {
                m_quit->click();
            }
            event->accept();
            return;
        default:
            QMainWindow::keyPressEvent(event);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyWindowSize();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    applyWindowSize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    followFrame();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The frame may have become known by the time the window is activated, even if no move event
    // tells of it.
    if (event->type() == QEvent::ActivationChange) {
        followFrame();
    }
    // Another font or style can change the size the buttons ask for, so they have to be measured
    // again.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) &&
        m_meter != nullptr) {
        applyWindowSize();
    }
}

void MainWindow::followFrame() {
    // The window manager frames the window after its first showing; then the rules and the
    // centring see its outer size for the first time.
    if (frameGeometry().size() == size()) {
        return;
    }
    if (m_centreWhenFramed) {
        // Cleared before the move, because the move event it causes comes back to this method and
        // would centre again.
        m_centreWhenFramed = false;
        centreOnScreen();
    }
    applyWindowSize();
}

void MainWindow::applyWindowSize() {
    // The rules measure the outer window, frame and caption included, once the window
    // manager has framed it.
    const QSize outer = frameGeometry().size();
    const QSize frame = outer - size();
    // The limit is set for the outer window, while Qt's minimum is for the client. A frame adding
    // 2 x 30 pixels leaves a minimum of 398 x 370. A frame larger than the limit gives 0, never a
    // negative size.
    const QSize smallest =
        (QSize(kSmallestOuterSide, kSmallestOuterSide) - frame).expandedTo(QSize(0, 0));
    // Set only when it differs: a new minimum can resize the window, and the resize event leads
    // back here.
    if (minimumSize() != smallest) {
        setMinimumSize(smallest);
    }

    // The new layout is worked out from the one before it as well as from the outer size, so
    // m_layout has to be kept between calls.
    m_layout =
        followWindowSize(m_layout, m_scale.twipsX(outer.width()), m_scale.twipsY(outer.height()));
    using L = MainWindowLayout;
    m_actionFrame->setGeometry(
        m_scale.pixels(L::kActionLeft, L::kActionTop, L::kActionWidth, m_layout.actionHeight));
    // The buttons grow when their font needs more than the design, and the meter gives way.
    const int buttonsBottom = placeButtons();
    QRect meter = m_scale.pixels(L::kMeterLeft, L::kMeterTop, L::kMeterWidth, m_layout.meterHeight);
    const int gap = m_scale.pixelsY(L::kMeterTop) - m_scale.pixelsY(kButtonTops[3] + kButtonHeight);
    // setTop() keeps the bottom edge, so the meter shrinks from above. With a meter from 300 to
    // 399 and a gap of 8, buttons ending at 310 move its top to 318. Buttons ending at 420 would
    // ask for 428, and the top stops at 399, leaving one pixel.
    meter.setTop(std::min(meter.bottom(), std::max(meter.top(), buttonsBottom + gap)));
    m_meter->setGeometry(meter);
    m_sourceFrame->setGeometry(
        m_scale.pixels(L::kFramesLeft, L::kSourceTop, m_layout.sourceWidth, m_layout.sourceHeight));
    m_duplicatesFrame->setGeometry(m_scale.pixels(L::kFramesLeft, m_layout.duplicatesTop,
                                                  m_layout.duplicatesWidth,
                                                  m_layout.duplicatesHeight));
    // Both lists use the same left and top because each is placed within its own frame.
    m_sourceList->setGeometry(m_scale.pixels(L::kListLeft, L::kListTop, m_layout.sourceListWidth,
                                             m_layout.sourceListHeight));
    m_resultList->setGeometry(m_scale.pixels(L::kListLeft, L::kListTop, m_layout.resultListWidth,
                                             m_layout.resultListHeight));
    // This comes last, because an open bar takes its room from the list as just placed. Giving the
    // lists their full height first keeps that room from being taken twice. The pointer is null
    // until the constructor has made the find bars.
    if (m_finding != nullptr) {
        m_finding->placeBars();
    }
}

// Returns the first y below the last button, in the action frame's coordinates. The rectangles
// start from the design each time, not from where the buttons are now, so growth for a large font
// does not add up over calls.
int MainWindow::placeButtons() {
    PictureButton* const buttons[] = {m_open, m_scan, m_aboutButton, m_quit};
    std::vector<QRect> designed;
    QSize needed;
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        designed.push_back(
            m_scale.pixels(kButtonLeft, kButtonTops[i], kButtonWidth, kButtonHeight));
        // A style sheet's font is the button's once it is polished.
        buttons[i]->ensurePolished();
        // Gathers the greatest width and the greatest height, which may come from different
        // buttons.
        needed = needed.expandedTo(buttons[i]->sizeHint());
    }
    // The loop and the return below rely on one rectangle for each designed one, in the same
    // order.
    const std::vector<QRect> placed =
        placeButtonColumn(designed, needed, m_scale.pixelsX(kButtonLeft) / 4);
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        if (buttons[i]->geometry() != placed[i]) {
            buttons[i]->setGeometry(placed[i]);
        }
    }
    // QRect's bottom is the last row inside it, hence the 1. A top of 192 and a height of 49 give
    // a bottom of 240 and a result of 241.
    return placed.back().bottom() + 1;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_state->isBusy()) {
        // The window goes once the running load or scan has seen the stop, at its next slice.
        m_state->stop();
        // runSlice() reads this after each slice and calls close() again once the state is idle.
        m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    if (m_aboutDialog != nullptr) {
        m_aboutDialog->close();
    }
    QMainWindow::closeEvent(event);
}

// The one rule for enter, move and drop. Each asks anew, so a drag welcomed on entering is still
// refused if work has begun before the drop.
std::optional<std::string> MainWindow::fileToDrop(const QMimeData* data) const {
    if (data == nullptr || m_state->isBusy()) {
        return std::nullopt;
    }
    return droppedFile(*data);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (fileToDrop(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    // A load may have begun since the drag came in.
    if (fileToDrop(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::optional<std::string> file = fileToDrop(event->mimeData());
    if (!file) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openFile(*file);
}

void MainWindow::showAbout() {
    // One dialog at most: asking again brings the open one to the front.
    if (m_aboutDialog != nullptr) {
        m_aboutDialog->raise();
        m_aboutDialog->activateWindow();
        return;
    }
    m_aboutDialog = new AboutDialog(m_services.links, this);
    m_aboutDialog->showCentred();
}

}  // namespace lintwin
