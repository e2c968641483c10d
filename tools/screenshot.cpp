// Writes a picture of the real window in mid-game, for the README.
// Usage: screenshot OUT.png [--marks] [--size=WxH]   (Qt's offscreen platform by default)
// --marks: with the colour-vision marks on and the keyboard cursor shown.
// --size: the window's size in logical pixels, rather than its own.

#include "FontChoice.h"
#include "NullPorts.h"
#include "PrivateHome.h"
#include "TarvikFrm.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QPixmap>
#include <QWindow>


int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // A home of its own, thrown away afterwards: never the player's settings
    // or records, and never a stored option that changes the picture.
    pelmora::testing::ScopedPrivateHome home;
    QApplication app(argc, argv);
    QFont ui;
    ui.setFamily(pelmora::FirstInstalledFamily(pelmora::wtexts::UiFonts));
    QApplication::setFont(ui);
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    pelmora::testing::NullMusic music;
    pelmora::Keepers keepers;
    pelmora::TarvikFrm window(music, keepers, nullptr, std::make_unique<pelmora::SeededRandom>(2026));
    window.show();
    // Drawn at the screen's device pixel ratio, which the window knows once
    // it is on screen.
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        app.processEvents(QEventLoop::AllEvents, 10);
    auto& core = window.core();
    core.StartGame();
    // Clear a winding path from the middle of the board.
    const int path[][2] = {{5, 5}, {5, 6}, {6, 6}, {6, 5}, {4, 5}, {4, 4}, {5, 4}, {6, 4}, {7, 5}, {7, 6},
                           {5, 7}, {4, 6}, {3, 5}, {3, 4}, {4, 3}};
    for (auto [c, r] : path)
        core.PressCell((c - 1) * 30 + 15, (r - 1) * 30 + 15);
    const QStringList options = app.arguments().mid(2);
    for (const QString& option : options)
        if (option.startsWith(QLatin1String("--size="))) {
            const QStringList wh = option.mid(7).split(QLatin1Char('x'));
            if (wh.size() == 2)
                window.resize(wh[0].toInt(), wh[1].toInt());
        }
    if (options.contains(QLatin1String("--marks"))) {
        window.SymbolsMenu_Click();
        for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
            window.GamePic_KeyDown(key);
    }
    app.processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
