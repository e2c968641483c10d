// Pelmora: wires the window, the rules, the settings and the music together.

#include "BgmPlayer.h"
#include "MusicAfterFirstFrame.h"
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "EndWithin.h"
#include "MusicDevice.h"
#include "FontChoice.h"
#include "WindowIcon.h"
#include "MusicHook.h"
#include "PlatformChoice.h"
#include "QuietBridge.h"
#include "SubClassModule.h"
#include "TarvikFrm.h"
#include "UnixSignals.h"
#include "WindowTexts.h"

#include <QApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <csignal>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // One heap for every thread. Each thread that allocates otherwise gets
    // an arena of its own, and what the music's threads leave at the top of
    // theirs once the music is switched off stays resident for good
    // (malloc_trim gives back only the main heap's top; measured: about
    // 350 KB). Set before any thread starts.
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
    pelmora::StartChoice start;
    if (const int exitCode = pelmora::HandleCommandLine(argc, argv, &start); exitCode >= 0)
        return exitCode;
    pelmora::ChoosePlatform();
    if (const std::string reason = pelmora::NoDisplayReason(); !reason.empty()) {
        std::fprintf(stderr, "pelmora: %s\n", reason.c_str());
        return 1;
    }
    auto displayFailure = std::make_unique<pelmora::DisplayFailureReport>();
    QApplication app(argc, argv);
    displayFailure.reset();
    pelmora::QuietScreenReaderBridge(); // once the display check has let go of Qt's messages
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.orvane.Pelmora"));
    QFont ui = QApplication::font();
    ui.setFamily(pelmora::FirstInstalledFamily(pelmora::wtexts::UiFonts));
    QApplication::setFont(ui);

    pelmora::MusicDevice media;
    pelmora::SubClassModule subClass(media);
    pelmora::BgmPlayer bgm(media, &subClass);
    pelmora::MusicAfterFirstFrame music(bgm);
    pelmora::MusicHook hook(subClass);

    // The records, the stored values and the clock outlive the window,
    // whose close saves through them.
    pelmora::Keepers keepers;
    pelmora::TarvikFrm window(music, keepers, &hook);

    // Every way of closing goes through the window's close request, which
    // saves the settings: the signals a desktop or a terminal sends, and
    // the session ending.
    pelmora::UnixSignals unixSignals({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&unixSignals, &pelmora::UnixSignals::received, &window, [&window] { window.RequestClose(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.RequestClose(); });

    // What the first frame does not need waits for it: the icon, the music,
    // and the par's search of a deal the command line asked for, which
    // would take the other core meanwhile.
    window.HoldParSearch();
    pelmora::AfterFirstPaint(window.centralWidget(), [&music, &window] {
        pelmora::SetWindowIcon();
        music.Release();
        window.ReleaseParSearch();
    });
    window.show();
    window.StartAs(start.deal, start.daily, start.colours, start.day);
    const int status = app.exec();
    // The close has saved; with nothing left to write, the rest of the
    // way out has a bound of its own.
    if (window.FlushSaves(std::chrono::milliseconds(0)))
        pelmora::EndWithin(std::chrono::seconds(1), status);
    return status;
}
