#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace pelmora {

namespace {

// What a command line that asks for nothing special ends with: the
// conventional code for a usage error.
constexpr int UsageError = 2;

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int HandleCommandLine(int argc, char** argv)
{
    if (argc <= 1)
        return -1;
    // A core application gives the parser the program's name and version
    // without touching a display; it is gone before the game's own starts.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pelmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));

    QCommandLineParser parser;
    // "-platform xcb" is one (unknown) option, as Qt programs spell theirs,
    // not eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("A block puzzle: clear a board of coloured blocks in long same-colour chains."));
    // Qt's own help option would also offer Qt's options, which the game
    // does not take; these two are the only ones.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(help);
    parser.addOption(version);

    const QString program = QStringLiteral("pelmora");
    const QString hint = QStringLiteral("Try '%1 --help' for more information.\n").arg(program);
    if (!parser.parse(QCoreApplication::arguments())) {
        Print(stderr, program + QStringLiteral(": ") + parser.errorText() + '\n' + hint);
        return UsageError;
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout, QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n');
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Print(stderr, program + QStringLiteral(": unexpected argument '") + parser.positionalArguments().constFirst()
                          + QStringLiteral("'\n") + hint);
        return UsageError;
    }
    return -1;
}

} // namespace pelmora
