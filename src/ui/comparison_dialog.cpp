/*
 * Shows a set of comparison choices in form fields and reads them back. The constructor fills the
 * fields from the current choices, and readChoices() is the one way back: it runs on each edit of
 * the two text fields, only to show or hide the problem line, and once more on OK, where its
 * result is kept. Until OK succeeds, the stored choices stay those the dialog was opened with.
 */
#include "ui/comparison_dialog.h"

#include "commands/comparison_texts.h"
#include "ui/command_text.h"
#include "ui/object_names.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <string>
#include <variant>

namespace lintwin {

namespace {

// Hands the widget back with its own type, so that members can be created and named in the
// constructor's initialiser list.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A spin box holds an int, so the value is capped before the cast: 3000000000 becomes 2147483647
// instead of a number that may turn negative.
QSpinBox* countBox(QWidget* parent, const char* name, std::size_t value) {
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(0, INT_MAX);
    box->setValue(static_cast<int>(std::min<std::size_t>(value, INT_MAX)));
    return box;
}

}  // namespace

ComparisonDialog::ComparisonDialog(const Comparison& current, QWidget* mainWindow)
    : QDialog(mainWindow),
      m_ignoreCase(named(new QCheckBox(commandText(comparison_text::kIgnoreCase), this),
                         object_name::kIgnoreCaseBox)),
      m_ignoreSpace(named(new QCheckBox(commandText(comparison_text::kIgnoreSpace), this),
                          object_name::kIgnoreSpaceBox)),
      m_skipFields(countBox(this, object_name::kSkipFieldsBox, current.skipFields)),
      m_skipChars(countBox(this, object_name::kSkipCharsBox, current.skipChars)),
      m_checkChars(countBox(this, object_name::kCheckCharsBox, current.checkChars.value_or(0))),
      m_keyFields(named(new QLineEdit(this), object_name::kKeyFieldsBox)),
      m_separator(named(new QLineEdit(this), object_name::kSeparatorBox)),
      m_problem(named(new QLabel(this), object_name::kCompareProblem)),
      m_comparison(current) {
    setObjectName(QLatin1String(object_name::kCompareDialog));
    setWindowTitle(commandText(comparison_text::kDialogTitle));
    setWindowModality(Qt::ApplicationModal);

    m_ignoreCase->setChecked(current.ignoreCase);
    m_ignoreSpace->setChecked(current.ignoreSpace);
    // No most is "all"; a most of 0 would compare nothing.
    m_checkChars->setSpecialValueText(commandText(comparison_text::kAllCharacters));
    m_keyFields->setText(QString::fromStdString(comparison_text::keyFieldList(current)));
    m_keyFields->setPlaceholderText(commandText(comparison_text::kKeyFieldsHint));
    m_separator->setText(QString::fromStdString(comparison_text::separatorEntry(current)));
    m_separator->setPlaceholderText(commandText(comparison_text::kTab));
    m_problem->setWordWrap(true);
    // A hidden label takes no room in the layout, so the form closes up until there is a problem
    // to show.
    m_problem->hide();

    auto* form = new QFormLayout;
    form->addRow(m_ignoreCase);
    form->addRow(m_ignoreSpace);
    const auto addRow = [this, form](std::string_view caption, QWidget* field) {
        auto* label = new QLabel(commandText(caption), this);
        // The buddy gets the focus when a shortcut letter in the caption is pressed.
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(comparison_text::kSkipFields, m_skipFields);
    addRow(comparison_text::kSkipChars, m_skipChars);
    addRow(comparison_text::kCheckChars, m_checkChars);
    addRow(comparison_text::kKeyFields, m_keyFields);
    addRow(comparison_text::kSeparator, m_separator);

    auto* buttons =
        named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this),
              object_name::kCompareButtons);
    // QDialog::accept is virtual, so OK reaches the override below and its check of the fields,
    // not the base version directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* kept = new QLabel(commandText(comparison_text::kChoicesKept), this);
    kept->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(kept);
    layout->addWidget(buttons);
    // Ties the dialog to its layout's size hint: it grows and shrinks as the problem line comes
    // and goes, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A fault is named as it is typed, and gone once mended.
    for (QLineEdit* edit : {m_keyFields, m_separator}) {
        // textEdited reports the user's typing only, not setText(). The result is dropped; the
        // call is made for what it does to the problem line.
        connect(edit, &QLineEdit::textEdited, this, [this] { readChoices(); });
    }
}

// Builds a fresh Comparison from the fields and leaves `m_comparison` alone, so it may run at any
// time while the user is still typing.
std::optional<Comparison> ComparisonDialog::readChoices() {
    Comparison chosen;
    chosen.ignoreCase = m_ignoreCase->isChecked();
    chosen.ignoreSpace = m_ignoreSpace->isChecked();
    chosen.skipFields = static_cast<std::size_t>(m_skipFields->value());
    chosen.skipChars = static_cast<std::size_t>(m_skipChars->value());
    // 0 is how the box shows "no limit", so `checkChars` then stays unset; the constructor makes
    // the same exchange the other way with value_or(0).
    if (m_checkChars->value() > 0) {
        chosen.checkChars = static_cast<std::size_t>(m_checkChars->value());
    }
    // The answer is either a message or the finished choices. The key fields and the separator are
    // read together, since the one is entered in terms of the other's text.
    auto read = comparison_text::withKeyFields(
        std::move(chosen), {m_keyFields->text().toStdString(), m_separator->text().toStdString()});
    if (const std::string* problem = std::get_if<std::string>(&read)) {
        m_problem->setText(QString::fromStdString(*problem));
        m_problem->show();
        return std::nullopt;
    }
    m_problem->hide();
    return std::get<Comparison>(std::move(read));
}

void ComparisonDialog::showEvent(QShowEvent* event) {
    // The hint in full, at any font size: a style sheet's font is known only once shown.
    constexpr int kFrame = 16;
    // Set before the base class handles the event. With a hint 200 pixels wide the field gets at
    // least 216, the rest being room for its edges.
    m_keyFields->setMinimumWidth(
        m_keyFields->fontMetrics().horizontalAdvance(m_keyFields->placeholderText()) + kFrame);
    QDialog::showEvent(event);
}

// On a problem it returns without calling the base class, which keeps the dialog open with the
// reason showing.
void ComparisonDialog::accept() {
    std::optional<Comparison> chosen = readChoices();
    if (!chosen) {
        return;
    }
    // Must come before QDialog::accept(), which emits accepted(): whoever handles that signal
    // reads comparison().
    m_comparison = std::move(*chosen);
    QDialog::accept();
}

}  // namespace lintwin
