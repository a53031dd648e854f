/*
 * Adds a submenu to a popup and rebuilds its entries whenever that submenu is about to open, from
 * the detector's encodings plus the locale's. The popup's own opening decides whether the submenu
 * can be entered at all. A triggered entry goes to the shared SourceDecoding, and its answer is
 * passed on through the chosen signal.
 */
#include "ui/shown_encoding_menu.h"

#include "platform/encoding_detector.h"
#include "platform/locale_encoding.h"
#include "ui/object_names.h"
#include "ui/source_decoding.h"

#include <QActionGroup>
#include <QMenu>
#include <QStringDecoder>

#include <string>
#include <vector>

namespace lintwin {

namespace {

// The decoder's own name for `encoding`, which tells two spellings of one apart from two
// encodings; empty when the decoder does not know it.
QString decoderName(const std::string& encoding) {
    const QStringDecoder decoder(encoding.c_str());
    if (!decoder.isValid()) {
        return {};
    }
    const char* own = decoder.name();
    return QString::fromLatin1(own != nullptr ? own : encoding.c_str());
}

}  // namespace

ShownEncodingMenu::ShownEncodingMenu(SourceDecoding& decoding, const EncodingDetector& detector,
                                     QMenu* popup, std::function<bool()> idle, QObject* parent)
    : QObject(parent),
      m_decoding(decoding),
      m_detector(detector),
      m_idle(std::move(idle)),
      m_menu(popup->addMenu(QStringLiteral("Shown As"))) {
    m_menu->setObjectName(QLatin1String(object_name::kShownAsMenu));
    // The popup opens before its submenu: the entry is enabled or not by then.
    connect(popup, &QMenu::aboutToShow, this,
            [this] { m_menu->menuAction()->setEnabled(m_decoding.canChoose() && m_idle()); });
    connect(m_menu, &QMenu::aboutToShow, this, &ShownEncodingMenu::fill);
    // Stays disabled until the popup's first opening has asked whether a choice can apply.
    m_menu->menuAction()->setEnabled(false);
}

void ShownEncodingMenu::fill() {
    m_menu->clear();
    std::vector<std::string> names = m_detector.knownEncodings();
    const std::string locale = localeEncoding();
    if (!locale.empty()) {
        names.push_back(locale);
    }
    // Named by decoderName() like the entries, so another spelling of the same encoding still
    // matches. Without a locale it stays empty, which matches no entry because empty names are
    // skipped below.
    const QString localeName = locale.empty() ? QString() : decoderName(locale);
    auto* group = new QActionGroup(m_menu);
    QStringList listed;
    for (const std::string& name : names) {
        const QString shown = decoderName(name);
        // Spellings that the decoder names alike share one entry, the first. The locale was added
        // last, so it gets an entry of its own only when the detector's names do not cover it.
        if (shown.isEmpty() || listed.contains(shown, Qt::CaseInsensitive)) {
            continue;
        }
        listed << shown;
        QAction* entry =
            m_menu->addAction(shown == localeName ? shown + QStringLiteral(" (locale)") : shown);
        entry->setData(shown);
        entry->setCheckable(true);
        entry->setChecked(shown.compare(m_decoding.encodingName(), Qt::CaseInsensitive) == 0);
        group->addAction(entry);
        // The name is captured by value: the vector it comes from is gone once fill() returns.
        connect(entry, &QAction::triggered, this, [this, name] {
            // Asked again because the answer may have changed while the menu was open.
            if (!m_decoding.canChoose() || !m_idle()) {
                return;
            }
            emit chosen(m_decoding.choose(name));
        });
    }
}

}  // namespace lintwin
