/*
 * Wraps one Xlib connection through which a test finds another program's windows, feeds it input
 * and reads back what the screen shows. Connect has to succeed before the methods that talk to the
 * server, since they use the shared connection without checking it. Pointer and key input goes
 * through XTest and so lands wherever the pointer or the focus is, while close and maximise
 * requests are client messages naming a window. Methods that change something end in Sync, which
 * waits for the X server but not for the program to react. The game helpers at the end build on
 * these and add their own pauses.
 */
#include "XDriver.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>

namespace pelmora::testing {

// The error handler is process-wide and outlasts Disconnect, so a failed request shows only in the
// return value of the call that made it.
bool XDriver::Connect(const QString& display)
{
    // Windows come and go while the driver looks at them (a menu's popup,
    // a box closing): asking about one that has just gone fails, and must
    // not end the test, as Xlib's own handler would.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    display_ = XOpenDisplay(display.toLocal8Bit().constData());
    return display_ != nullptr;
}

void XDriver::Disconnect()
{
    if (display_)
        XCloseDisplay(display_);
    // Cleared so that a second call, such as the destructor's after an explicit Disconnect, does
    // nothing.
    display_ = nullptr;
}

XDriver::~XDriver() { Disconnect(); }

static QString TitleOf(Display* d, Window w)
{
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QString title;
    // The length counts 32-bit units, so up to 4096 bytes of title are read. A window without the
    // property still returns Success but leaves data null, and its title comes out empty.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) == Success
        && data) {
        title = QString::fromUtf8(reinterpret_cast<char*>(data), int(items));
        XFree(data);
    }
    return title;
}

QList<unsigned long> XDriver::FindWindows(const QString& title)
{
    // Top-level windows are the root's children, or, under a reparenting
    // window manager (Weston's for Xwayland), its frames' children.
    QList<unsigned long> found;
    // The lambda takes itself as a parameter because it cannot name itself to recurse. With depth
    // 1 it looks at the root's children and their children, and no deeper; a window that matches
    // is not searched further.
    const auto search = [&](auto& self, Window window, int depth) -> void {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            // Unmapped windows are skipped, and so are those that vanished between the query and
            // this call.
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
                continue;
            if (TitleOf(display_, children[i]) == title)
                found.append(children[i]);
            else if (depth > 0)
                self(self, children[i], depth - 1);
        }
        if (children)
            XFree(children);
    };
    search(search, DefaultRootWindow(display_), 1);
    return found;
}

// Polls every 50 ms and returns the first match, or 0 once the time is up. A timeout of 0 returns
// without looking even once.
unsigned long XDriver::FindWindow(const QString& title, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (const QList<unsigned long> found = FindWindows(title); !found.isEmpty())
            return found.constFirst();
        QThread::msleep(50);
    }
    return 0;
}

void XDriver::RequestMaximise(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1; // from an application, as a pager or a title bar would send it
    // The message names the window but is sent to the root with both substructure masks, which is
    // where a window manager listens. Without one running, nothing acts on it.
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    Sync();
}

QRect XDriver::Geometry(unsigned long window)
{
    XWindowAttributes a;
    XGetWindowAttributes(display_, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes' own x and y are relative to the parent, which may be a window manager's
    // frame, so the window's origin is translated to root coordinates. Width and height leave the
    // frame out.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

void XDriver::Focus(unsigned long window)
{
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    Sync();
}

void XDriver::Click(int x, int y, int button)
{
    // The pointer moves first because a button event carries no position of its own. Coordinates
    // are absolute on the screen, and -1 means the screen the pointer is on.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    Sync();
}

void XDriver::ButtonDown(int x, int y, int button)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    Sync();
}

void XDriver::ButtonUp(int button)
{
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    Sync();
}

// The modifier is held around the key: "e" with "Alt_L" sends Alt down, e down, e up, Alt up. The
// events go to the window with the focus, so call Focus first.
void XDriver::Key(const char* keysym, const char* modifier)
{
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    const KeyCode mod = modifier ? XKeysymToKeycode(display_, XStringToKeysym(modifier)) : 0;
    if (mod)
        XTestFakeKeyEvent(display_, mod, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (mod)
        XTestFakeKeyEvent(display_, mod, False, CurrentTime);
    Sync();
}

// This only asks: the program may open a box or stay open, and nothing here waits for the window
// to go.
void XDriver::RequestClose(unsigned long window)
{
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display_, window, False, NoEventMask, &e);
    Sync();
}

void XDriver::Sync()
{
    // False keeps events already queued, which StartupMessages reads later.
    XSync(display_, False);
}

void XDriver::HoldSilentClipboardManager()
{
    // The window is never mapped; it exists because a selection needs a window as its owner.
    clipboardManager_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD_MANAGER", False), clipboardManager_, CurrentTime);
    Sync();
}

void XDriver::ReleaseClipboardManager()
{
    if (!clipboardManager_)
        return;
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD_MANAGER", False), None, CurrentTime);
    XDestroyWindow(display_, clipboardManager_);
    clipboardManager_ = 0;
    Sync();
}

bool XDriver::SelectionOwned(const char* selection)
{
    return XGetSelectionOwner(display_, XInternAtom(display_, selection, False)) != None;
}

QList<QSize> XDriver::IconSizes(unsigned long window)
{
    QList<QSize> sizes;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display_, window, icon, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || !data)
        return sizes;
    // 32-bit items arrive as longs: width, height, then width * height pixels.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    // Each entry takes 2 + w * h items: a 16 x 16 icon fills 258, so the next starts at index 258.
    // An entry cut short ends the loop and is not listed.
    for (unsigned long i = 0; i + 2 <= count;) {
        const unsigned long w = items[i], h = items[i + 1];
        if (w == 0 || h == 0 || i + 2 + w * h > count)
            break;
        sizes.append(QSize(int(w), int(h)));
        i += 2 + w * h;
    }
    XFree(data);
    return sizes;
}

// Call this before starting the program, as messages sent earlier are not delivered here.
void XDriver::ListenForStartupMessages()
{
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
    Sync();
}

QStringList XDriver::StartupMessages(int timeoutMs)
{
    const Atom begin = XInternAtom(display_, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display_, "_NET_STARTUP_INFO", False);
    QStringList messages;
    QByteArray current;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // XNextEvent would block past the timeout on an empty queue, so it is called only when an
        // event is waiting.
        if (!XPending(display_)) {
            QThread::msleep(10);
            continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != ClientMessage || event.xclient.format != 8)
            continue;
        if (event.xclient.message_type == begin)
            current.clear();
        else if (event.xclient.message_type != more)
            continue;
        // Twenty bytes a message, the text ending at a NUL.
        const char* bytes = event.xclient.data.b;
        const int length = int(strnlen(bytes, 20));
        current.append(bytes, length);
        // A text of 45 bytes comes as 20, 20 and 5. One of exactly 40 ends with a third message
        // holding just the NUL, so a short piece marks the end.
        if (length < 20) {
            messages.append(QString::fromUtf8(current));
            current.clear();
        }
    }
    return messages;
}

// Returns 0xRRGGBB; 0 stands for black and also for a failed read.
unsigned long XDriver::PixelAt(int x, int y)
{
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

QImage XDriver::Grab(const QRect& area)
{
    QImage grabbed(area.size(), QImage::Format_RGB32);
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x(), area.y(), unsigned(area.width()),
                              unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            grabbed.setPixel(x, y, 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return grabbed;
}

void XDriver::DealNewGame(unsigned long window)
{
    Focus(window);
    // Sync covers only the server, so the pauses give the program time to take the focus and then
    // to deal.
    QThread::msleep(300);
    Key("F2");
    QThread::msleep(300);
}

QPoint XDriver::BoardOrigin(unsigned long window)
{
    // Below the menu bar, the board's drawing area: 8 pixels in, inside a
    // 2-pixel border; the drawing area under the menu is 319 pixels high.
    const QRect frame = Geometry(window);
    // A window 341 pixels high has a 22-pixel menu, which puts the board 10 right and 32 down from
    // the window's top-left.
    const int menuHeight = frame.height() - 319;
    return frame.topLeft() + QPoint(10, menuHeight + 10);
}

void XDriver::ClickWholeGame(QPoint board)
{
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i) {
            // Odd columns run down and even ones up: after column 1, row 10 at offset (15, 285)
            // comes column 2, row 10 at (45, 285).
            const int row = column % 2 ? i + 1 : 10 - i;
            Click(board.x() + (column - 1) * 30 + 15, board.y() + (row - 1) * 30 + 15);
            QThread::msleep(10);
        }
}

} // namespace pelmora::testing
