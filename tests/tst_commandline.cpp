// The real executable's command line, run with no display at all: --help
// and --version print and succeed, anything else is a usage error, and none
// of them gets as far as needing a window.

#include "PrivateHome.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelmora;

namespace {

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // stdout must contain this
        QTest::addColumn<QString>("err"); // stderr must be exactly this

        const QString version = QStringLiteral("Pelmora " PELMORA_VERSION "\n");
        const QString hint = QStringLiteral("Try 'pelmora --help' for more information.\n");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("--version") << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("--help") << QString();
        QTest::newRow("unknown long") << QStringList{"--fullscreen"} << 2 << QString()
                                      << QStringLiteral("pelmora: Unknown option 'fullscreen'.\n") + hint;
        QTest::newRow("unknown short") << QStringList{"-x"} << 2 << QString()
                                       << QStringLiteral("pelmora: Unknown option 'x'.\n") + hint;
        QTest::newRow("Qt's own option") << QStringList{"-platform", "xcb"} << 2 << QString()
                                         << QStringLiteral("pelmora: Unknown option 'platform'.\n") + hint;
        QTest::newRow("--help-all") << QStringList{"--help-all"} << 2 << QString()
                                    << QStringLiteral("pelmora: Unknown option 'help-all'.\n") + hint;
        QTest::newRow("an argument") << QStringList{"game.ini"} << 2 << QString()
                                     << QStringLiteral("pelmora: unexpected argument 'game.ini'\n") + hint;
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QProcess game;
        QTemporaryDir home;
        QProcessEnvironment env = testing::PrivateHome(home.path());
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        testing::StartRealGame(game, env, arguments);
        QVERIFY(game.waitForFinished(10000));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        const QString stdoutText = QString::fromLocal8Bit(game.readAllStandardOutput());
        const QString stderrText = QString::fromLocal8Bit(game.readAllStandardError());
        QCOMPARE(stderrText, err);
        QCOMPARE(game.exitCode(), exitCode);
        if (out.isEmpty())
            QCOMPARE(stdoutText, QString());
        else
            QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
        if (arguments.constFirst().startsWith("--v") || arguments.constFirst() == "-v")
            QCOMPARE(stdoutText, out);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
