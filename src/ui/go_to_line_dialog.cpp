/*
 * Builds a small dialog for typing a line number and checks that number when OK is pressed. The
 * accept() override passes the typed text and the current line count to lineAskedFor(), which
 * answers with either a line or a problem text. A problem goes into the label under the box; a
 * line is stored in m_line before the dialog closes.
 */
#include "ui/go_to_line_dialog.h"

#include "commands/navigation_texts.h"
#include "ui/command_text.h"
#include "ui/object_names.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <string>
#include <utility>
#include <variant>

namespace lintwin {

GoToLineDialog::GoToLineDialog(std::function<std::size_t()> lineCount, QWidget* mainWindow)
    : QDialog(mainWindow),
      m_lineCount(std::move(lineCount)),
      m_number(new QLineEdit(this)),
      m_problem(new QLabel(this)) {
    setObjectName(QLatin1String(object_name::kGoToLineDialog));
    setWindowTitle(commandText(navigation_text::kGoToTitle));
    m_number->setObjectName(QLatin1String(object_name::kLineNumberBox));
    m_problem->setObjectName(QLatin1String(object_name::kLineNumberProblem));
    m_problem->setWordWrap(true);
    m_problem->hide();

    auto* form = new QFormLayout;
    auto* caption = new QLabel(commandText(navigation_text::kGoToCaption), this);
    caption->setBuddy(m_number);
    form->addRow(caption, m_number);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QLatin1String(object_name::kGoToLineButtons));
    // accept() is virtual, so naming QDialog's version still runs the override below, with its
    // check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // The fixed size follows the layout's size hint, so the dialog grows when the problem label
    // appears and shrinks when it hides.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The fault is named until the number is mended.
    connect(m_number, &QLineEdit::textEdited, m_problem, &QWidget::hide);
}

void GoToLineDialog::accept() {
    const std::string typed = m_number->text().toStdString();
    auto asked = navigation_text::lineAskedFor(typed, m_lineCount());
    if (const std::string* problem = std::get_if<std::string>(&asked)) {
        m_problem->setText(QString::fromStdString(*problem));
        m_problem->show();
        // The refused text is selected so that typing replaces it. Returning without
        // QDialog::accept() keeps the dialog open and m_line as it was.
        m_number->selectAll();
        return;
    }
    m_line = std::get<std::size_t>(asked);
    QDialog::accept();
}

}  // namespace lintwin
