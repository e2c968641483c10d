// Writes a picture of the real window in mid-game, for the README.
// Usage: screenshot OUT.png   (runs on Qt's offscreen platform by default)

#include "NullPorts.h"
#include "TarvikFrm.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QPixmap>


int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    qputenv("XDG_CONFIG_HOME", "/nonexistent-pelmora-screenshot"); // never touch real settings
    QApplication app(argc, argv);
    QFont ui;
    ui.setFamilies(pelmora::wtexts::UiFonts);
    QApplication::setFont(ui);
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    pelmora::bench::NullMusic music;
    pelmora::TarvikFrm window(music, nullptr, std::make_unique<pelmora::SeededRandom>(2026));
    window.show();
    auto& core = window.core();
    core.StartGame();
    // Clear a winding path from the middle of the board.
    const int path[][2] = {{5, 5}, {5, 6}, {6, 6}, {6, 5}, {4, 5}, {4, 4}, {5, 4}, {6, 4}, {7, 5}, {7, 6},
                           {5, 7}, {4, 6}, {3, 5}, {3, 4}, {4, 3}};
    for (auto [c, r] : path)
        core.PressCell((c - 1) * 30 + 15, (r - 1) * 30 + 15);
    app.processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
