#pragma once

// Drives a real program on an X server the way a player does: finds its
// window by title, clicks, types, and asks it to close as a window manager's
// close box would. Used on a private Xvfb display.

#include <QPoint>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QString>

#include <memory>

struct _XDisplay;

namespace pelmora::testing {

class XDriver {
public:
    // Connects to the display named (e.g. ":99"); false when it cannot.
    bool Connect(const QString& display);
    void Disconnect();
    ~XDriver();

    // Waits up to timeoutMs for a top-level window with this title.
    unsigned long FindWindow(const QString& title, int timeoutMs);
    // Every top-level window with this title now.
    QList<unsigned long> FindWindows(const QString& title);
    // What a window manager is asked when a player maximises a window:
    // a _NET_WM_STATE message to add both maximised states.
    void RequestMaximise(unsigned long window);
    // The window's rectangle on the screen.
    QRect Geometry(unsigned long window);
    void Focus(unsigned long window);
    void Click(int x, int y, int button = 1);
    // A click in two halves, for a press held as long as a player's.
    void ButtonDown(int x, int y, int button = 1);
    void ButtonUp(int button = 1);
    // A key by its X keysym name ("F2", "Return", "Alt_L", "e").
    void Key(const char* keysym, const char* modifier = nullptr);
    // What a close box does: a WM_DELETE_WINDOW message.
    void RequestClose(unsigned long window);
    void Sync();

    // Takes the CLIPBOARD_MANAGER selection as a clipboard manager that
    // never answers would: a program that owns the clipboard as it ends asks
    // it to take the contents, and hears nothing. Until Release.
    void HoldSilentClipboardManager();
    void ReleaseClipboardManager();
    // Whether some window owns the named selection ("CLIPBOARD").
    bool SelectionOwned(const char* selection);

    // The icon sizes a window offers the window manager (_NET_WM_ICON), as
    // width x height, each entry complete.
    QList<QSize> IconSizes(unsigned long window);

    // Startup notification (the freedesktop.org protocol): listens from
    // now on for the messages programs send to the root window, and returns
    // each whole message received within timeoutMs.
    void ListenForStartupMessages();
    QStringList StartupMessages(int timeoutMs);

    // The colour of one pixel of the screen, as shown now.
    unsigned long PixelAt(int x, int y);
    // A rectangle of the screen, as shown now.
    QImage Grab(const QRect& area);

    // Focuses the game's window and deals with F2, waiting for each.
    void DealNewGame(unsigned long window);
    // The game's board: the top-left of its drawing area on the screen.
    QPoint BoardOrigin(unsigned long window);
    // Clears all 100 blocks in one snake, each touching the one before.
    void ClickWholeGame(QPoint board);

private:
    _XDisplay* display_ = nullptr;
    unsigned long clipboardManager_ = 0;
};

} // namespace pelmora::testing
