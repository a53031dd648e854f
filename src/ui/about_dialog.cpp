/*
 * Lays out the about box from fixed positions in twips, scaled for the main window's screen, then
 * adjusts them to the width the text really needs. The constructor does this once, in order:
 * captions are made and fitted, then links are placed against them. Link clicks go to the opener
 * passed in, which is held by reference and must outlive the dialog. Closing deletes the dialog,
 * so it has to be made with new and not used afterwards.
 */
#include "ui/about_dialog.h"

#include "build_settings.h"
#include "platform/link_opener.h"
#include "program_version.h"
#include "ui/link_label.h"
#include "ui/object_names.h"
#include "ui/program_icons.h"
#include "ui/twip_scale.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace lintwin {

namespace {

// Client size in twips, 1440 to the inch: at 96 dots per inch, 15 twips make a pixel and the
// dialog is 267 by 188 pixels.
constexpr float kClientWidth = 4005;
constexpr float kClientHeight = 2820;

// The rectangle is in twips and becomes pixels here. Plain text format keeps characters such as
// "<" from being read as markup.
QLabel* addLabel(QWidget* dialog, const TwipScale& scale, const char* name, const QString& text,
                 QRect twips) {
    auto* label = new QLabel(text, dialog);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(scale.pixels(twips.x(), twips.y(), twips.width(), twips.height()));
    return label;
}

int textWidth(const QLabel* label) {
    return label->fontMetrics().horizontalAdvance(label->text()) + 2;
}

// The desktop's font may be wider than the one the positions were drawn for: a label grows
// to its text, and a link moves right of its caption rather than cover it.
void fitToText(QLabel* label) {
    // Labels only grow; one with room to spare keeps its drawn width.
    label->resize(std::max(label->width(), textWidth(label)), label->height());
}

// Moves the link only if the caption reaches it, and ends it a gap short of the dialog's edge.
// With a caption at 56 whose text takes 50, a link drawn at 88 moves to 56 + 50 + 4 = 110. In a
// dialog 267 wide it may then take at most 267 - 110 - 4 = 153 pixels, even if its text needs
// more.
void placeAfter(QLabel* link, const QLabel* caption, int dialogWidth) {
    constexpr int kGap = 4;
    const int left = std::max(link->x(), caption->x() + textWidth(caption) + kGap);
    const int width = std::min(std::max(link->width(), textWidth(link)), dialogWidth - left - kGap);
    link->setGeometry(left, link->y(), width, link->height());
}

}  // namespace

AboutDialog::AboutDialog(LinkOpener& links, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_links(links) {
    setObjectName(QLatin1String(object_name::kAboutDialog));
    setWindowTitle(QStringLiteral(" About Lintwin Zaru"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);

    const TwipScale scale =
        TwipScale::forScreen(mainWindow != nullptr ? mainWindow->screen() : screen());
    // The size must be set before the links are placed, since placeAfter is given width() as its
    // limit.
    setFixedSize(scale.pixels(kClientWidth, kClientHeight));

    auto* picture = new QLabel(this);
    picture->setObjectName(QLatin1String(object_name::kAboutPicture));
    picture->setGeometry(scale.pixels(240, 120, 480, 480));
    // Passing the pixel ratio keeps the picture sharp on dense screens, while it still takes up 32
    // by 32 logical pixels.
    picture->setPixmap(magnifierIcon().pixmap(QSize(32, 32), devicePixelRatio()));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QLabel* title = addLabel(this, scale, object_name::kAboutTitle, QStringLiteral("Lintwin Zaru"),
                             {840, 240, 2655, 495});
    title->setFont(QFont(QStringLiteral("Arial"), 18));
    addLabel(this, scale, object_name::kAboutVersion,
             QStringLiteral("version ") + QLatin1String(kProgramVersion), {960, 600, 1095, 255});
    addLabel(this, scale, object_name::kAboutAuthor, QString::fromUtf8(build::kAuthorCredit),
             {840, 960, 2535, 255});
    QLabel* mailCaption = addLabel(this, scale, object_name::kAboutMailCaption,
                                   QStringLiteral("Email:"), {840, 1320, 615, 255});
    QLabel* homepageCaption = addLabel(this, scale, object_name::kAboutHomepageCaption,
                                       QStringLiteral("Homepage:"), {840, 1560, 855, 255});
    // Runs after the title has its larger font, so that the right font is measured, and before the
    // links exist, as placeAfter sizes those. The picture has no text and keeps its width.
    for (QLabel* label : findChildren<QLabel*>()) {
        fitToText(label);
    }

    const QString mail = QString::fromUtf8(build::kContactMail);
    const QString homepage = QString::fromUtf8(build::kHomepage);
    auto* mailLink = new LinkLabel(mail, this);
    mailLink->setObjectName(QLatin1String(object_name::kAboutMailLink));
    mailLink->setGeometry(scale.pixels(1320, 1320, 1575, 255));
    placeAfter(mailLink, mailCaption, width());
    auto* homepageLink = new LinkLabel(homepage, this);
    homepageLink->setObjectName(QLatin1String(object_name::kAboutHomepageLink));
    homepageLink->setGeometry(scale.pixels(1800, 1560, 1575, 255));
    placeAfter(homepageLink, homepageCaption, width());
    connect(mailLink, &LinkLabel::clicked, this,
            [this, mail] { m_links.openLink(QUrl(QStringLiteral("mailto:") + mail)); });
    // fromUserInput supplies a scheme when the address is written without one.
    connect(homepageLink, &LinkLabel::clicked, this,
            [this, homepage] { m_links.openLink(QUrl::fromUserInput(homepage)); });

    auto* okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QLatin1String(object_name::kAboutOkButton));
    okButton->setGeometry(scale.pixels(3000, 2160, 855, 495));
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);
}

void AboutDialog::showCentred() {
    const QWidget* mainWindow = parentWidget();
    const QScreen* target = mainWindow != nullptr ? mainWindow->screen() : screen();
    // The dialog's own frame is not known before it is shown; the main window's is a
    // close guess, since the same window manager draws both.
    const QSize frame = mainWindow != nullptr
                            ? mainWindow->frameGeometry().size() - mainWindow->size()
                            : QSize(0, 0);
    const QSize outer = size() + frame;
    // move() places the outer corner, frame included, so half the outer size is taken off the
    // centre. On a 1920 by 1080 screen at the origin, with an outer size of 269 by 218, that is
    // (959, 539) less (134, 109), or (825, 430).
    move(target->geometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
    show();
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    // Only Ok and the close box close this dialog; Esc is not its cancel key.
    if (event->matches(QKeySequence::Cancel)) {
        // QDialog's own handler would reject the dialog on this key, so the event must not reach
        // it. Other keys still do, which keeps Enter working for the button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace lintwin
