#include "window_arguments.h"

#include "build_settings.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>

namespace lintwin {

namespace {

QString decoded(const std::string& argument) {
    return QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
}

}  // namespace

WindowArguments parseWindowArguments(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Finds the lines of a text file that occur more than once."));
    // Options of its own rather than the parser's ready-made ones, which would offer Qt's
    // options too and answer by ending the process.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The text file to open at once."),
                                 QStringLiteral("[FILE]"));

    WindowArguments result;
    if (arguments.empty()) {
        return result;
    }
    QStringList texts;
    for (const std::string& argument : arguments) {
        texts << decoded(argument);
    }
    const bool understood = parser.parse(texts);
    // Help and version answer even a command line that is wrong otherwise.
    if (parser.isSet(help)) {
        result.action = WindowArguments::Action::PrintHelp;
        // The parser names the program only once Qt has started, which help does not need.
        result.text = QStringLiteral("Usage: lintwin-zaru [options] [FILE]\n") +
                      parser.helpText().section(u'\n', 1);
        return result;
    }
    if (parser.isSet(version)) {
        result.action = WindowArguments::Action::PrintVersion;
        result.text = QStringLiteral("Lintwin Zaru ") + QLatin1String(build::kVersion) + u'\n';
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (!understood || files.size() > 1) {
        result.action = WindowArguments::Action::WrongUsage;
        const QString reason =
            understood ? QStringLiteral("only one file can be opened") : parser.errorText();
        result.text =
            reason + QStringLiteral("\nUsage: lintwin-zaru [--help] [--version] [FILE]\n");
        return result;
    }
    if (!files.isEmpty()) {
        // The name as given, byte for byte: a name that is not valid in the locale's
        // encoding would not survive the way back from text.
        const auto given = std::find_if(
            arguments.rbegin(), arguments.rend() - 1,
            [&files](const std::string& argument) { return decoded(argument) == files.front(); });
        result.file =
            given != arguments.rend() - 1 ? *given : files.front().toLocal8Bit().toStdString();
    }
    return result;
}

}  // namespace lintwin
