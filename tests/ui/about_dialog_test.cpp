// The About dialog: what it shows, that it holds off the main window without stopping work,
// its links, and the ways it closes.
#include "program_version.h"
#include "window_fixture.h"

#include "ui/about_dialog.h"
#include "ui/twip_scale.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace lintwin::testing {
namespace {

// Opens the About dialog by clicking the main window's About button, then checks its looks, its
// modality, its links and the ways it closes. openAbout() takes the dialog from the application's
// active modal widget, and part() finds the pieces inside it by object name. A test that waits for
// the dialog to go, or checks that it stayed, holds it in a QPointer, which turns null when the
// dialog is destroyed. The fixture's m_chooser and m_links record what the clicks asked for, so a
// test can tell a click that was held off from one that got through.
class AboutDialogTest : public WindowTest {
protected:
    // The dialog is looked up after click() returns, so it has to open without blocking the caller
    // until it closes. If no About dialog is the active modal widget, the failure is recorded and
    // null comes back, which callers assert against before going on.
    AboutDialog* openAbout() {
        click(object_name::kAboutButton);
        auto* dialog = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }

    template <typename Widget>
    static Widget* part(const QWidget* dialog, const char* name) {
        auto* found = dialog->findChild<Widget*>(QLatin1String(name));
        // An ASSERT cannot be used in a function that returns a value, so a missing part is
        // recorded here and null goes back to the caller.
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }

    // A click that goes through the window system, where a modal dialog holds it off.
    void clickThroughWindowSystem(QWidget* target) {
        // The event goes to the native window rather than to the widget, so the target's centre
        // has to be mapped into that window's coordinates.
        QWindow* handle = target->window()->windowHandle();
        QTest::mouseClick(handle, Qt::LeftButton, {},
                          target->mapTo(target->window(), target->rect().center()));
    }

    static bool closedSoon(QPointer<AboutDialog>& dialog) {
        // Hiding the dialog is not enough here: the pointer turns null only on destruction, so
        // closing must also delete the dialog.
        return QTest::qWaitFor([&dialog] { return dialog.isNull(); });
    }
};

TEST_F(AboutDialogTest, ShowsTitleVersionCreditAndLinksWhereDesigned) {
    AboutDialog* dialog = openAbout();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QLatin1String(object_name::kAboutDialog));
    EXPECT_EQ(dialog->windowTitle(), QLatin1String(" About Lintwin Zaru"));
    const TwipScale scale = TwipScale::forScreen(dialog->screen());
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    EXPECT_EQ(dialog->minimumSize(), scale.pixels(4005, 2820));
    EXPECT_EQ(dialog->maximumSize(), scale.pixels(4005, 2820));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint);

    const struct {
        const char* name;
        QString text;     // empty: a build setting, only checked to be there
        QPoint designed;  // twips
    } labels[] = {
        {object_name::kAboutTitle, "Lintwin Zaru", {840, 240}},
        {object_name::kAboutVersion,
         QStringLiteral("version ") + QLatin1String(kProgramVersion),
         {960, 600}},
        {object_name::kAboutAuthor, "", {840, 960}},
        {object_name::kAboutMailCaption, "Email:", {840, 1320}},
        {object_name::kAboutMailLink, "", {1320, 1320}},
        {object_name::kAboutHomepageCaption, "Homepage:", {840, 1560}},
        {object_name::kAboutHomepageLink, "", {1800, 1560}},
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.name);
        const auto* shown = part<QLabel>(dialog, label.name);
        ASSERT_NE(shown, nullptr);
        if (!label.text.isEmpty()) {
            EXPECT_EQ(shown->text(), label.text);
        } else {
            EXPECT_FALSE(shown->text().isEmpty());
        }
        // The height must match the design exactly, while the horizontal position below is only a
        // lower bound.
        EXPECT_EQ(shown->y(), scale.pixelsY(static_cast<float>(label.designed.y())));
        // A link may move right of a caption that came out wider in the desktop's font.
        EXPECT_GE(shown->x(), scale.pixelsX(static_cast<float>(label.designed.x())));
        EXPECT_LE(shown->geometry().right(), dialog->width());
    }
    // The loop above has asserted that the title and both links exist, so they are used from here
    // on without another null check.
    const auto* title = part<QLabel>(dialog, object_name::kAboutTitle);
    EXPECT_EQ(title->font().family(), QLatin1String("Arial"));
    EXPECT_EQ(title->font().pointSize(), 18);
    for (const char* name : {object_name::kAboutMailLink, object_name::kAboutHomepageLink}) {
        const auto* link = part<QLabel>(dialog, name);
        EXPECT_TRUE(link->font().underline()) << name;
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << name;
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::black)) << name;
    }
    const auto* picture = part<QLabel>(dialog, object_name::kAboutPicture);
    // Measured without the screen's pixel ratio: at a ratio of 2, a pixmap of 64 by 64 pixels
    // still counts as 32 by 32.
    EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
    EXPECT_EQ(part<QPushButton>(dialog, object_name::kAboutOkButton)->text(), QLatin1String("Ok"));
    dialog->close();
}

TEST_F(AboutDialogTest, OpensCentredOnTheScreen) {
    // With the main window in the corner, a dialog centred on that window instead of on the screen
    // would fail the check below.
    window().move(0, 0);
    AboutDialog* dialog = openAbout();
    ASSERT_NE(dialog, nullptr);
    const QPoint offCentre =
        dialog->frameGeometry().center() - dialog->screen()->geometry().center();
    // The length is the sum of both offsets, so one pixel of rounding in each direction, 1 + 1 =
    // 2, still passes.
    EXPECT_LE(offCentre.manhattanLength(), 2);
    dialog->close();
}

TEST_F(AboutDialogTest, HoldsOffTheMainWindowUntilOkAndThenLetsGo) {
    QPointer<AboutDialog> dialog = openAbout();
    ASSERT_FALSE(dialog.isNull());
    clickThroughWindowSystem(button(object_name::kOpenButton));
    EXPECT_EQ(m_chooser.timesAsked, 0);

    clickThroughWindowSystem(part<QPushButton>(dialog, object_name::kAboutOkButton));
    ASSERT_TRUE(closedSoon(dialog));
    // The same click as before the dialog closed now gets through, which shows that the dialog had
    // held it off and that it was not merely aimed wrong.
    clickThroughWindowSystem(button(object_name::kOpenButton));
    EXPECT_EQ(m_chooser.timesAsked, 1);
}

TEST_F(AboutDialogTest, TheCloseBoxClosesItAndEscDoesNot) {
    QPointer<AboutDialog> dialog = openAbout();
    ASSERT_FALSE(dialog.isNull());
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Gives a close or deletion set off by the key time to take effect; without the wait the
    // checks below could pass too early.
    QTest::qWait(20);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());

    dialog->windowHandle()->close();  // what the close box asks for
    ASSERT_TRUE(closedSoon(dialog));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AboutDialogTest, ALoadGoesOnWhileItIsOpen) {
    createWindow(slowPacing());
    m_chooser.answers.push_back(writeLargeFile(200'000));
    click(object_name::kOpenButton);
    // The dialog is opened without waiting for the load, so the load has to finish while the
    // dialog is up.
    QPointer<AboutDialog> dialog = openAbout();
    ASSERT_FALSE(dialog.isNull());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("File Loaded"));
    EXPECT_FALSE(dialog.isNull());
    dialog->close();
}

TEST_F(AboutDialogTest, LinksOpenMailAndHomepage) {
    AboutDialog* dialog = openAbout();
    ASSERT_NE(dialog, nullptr);
    // The addresses are build settings, so the expected links are built from the texts shown
    // rather than written out here.
    const QString mail = part<QLabel>(dialog, object_name::kAboutMailLink)->text();
    const QString homepage = part<QLabel>(dialog, object_name::kAboutHomepageLink)->text();
    QTest::mouseClick(part<QLabel>(dialog, object_name::kAboutMailLink), Qt::LeftButton);
    QTest::mouseClick(part<QLabel>(dialog, object_name::kAboutHomepageLink), Qt::LeftButton);
    ASSERT_EQ(m_links.opened.size(), 2U);
    EXPECT_EQ(m_links.opened[0], QUrl(QStringLiteral("mailto:") + mail));
    EXPECT_EQ(m_links.opened[1], QUrl::fromUserInput(homepage));
    dialog->close();
}

TEST_F(AboutDialogTest, ALinkThatCannotBeOpenedLeavesTheDialogOpenAndShowsNothing) {
    m_links.succeeds = false;
    QPointer<AboutDialog> dialog = openAbout();
    ASSERT_FALSE(dialog.isNull());
    // Counted before the click, so that a message box raised by the failed link would show as one
    // top-level widget more.
    const QWidgetList before = QApplication::topLevelWidgets();
    QTest::mouseClick(part<QLabel>(dialog, object_name::kAboutHomepageLink), Qt::LeftButton);
    QTest::qWait(20);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before.size());
    dialog->close();
}

}  // namespace
}  // namespace lintwin::testing
