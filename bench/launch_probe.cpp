// Starts a program on the X display in $DISPLAY and measures it as a player
// would feel it: the time from process start until its window shows its
// first painted frame, its resident memory once started, the CPU time it
// uses sitting idle, and optionally (--music) the same after pressing F2,
// which starts a game and its music.
//
// Usage: launch_probe [--idle SECONDS] [--music SECONDS] -- PROGRAM [ARGS...]
// Prints one line of name=value pairs.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// User plus system CPU time of the process and its threads, in ms.
double CpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::atof(field.c_str());
        if (i == 15)
            stime = std::atof(field.c_str());
    }
    return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Window FindMapped(Display* d)
{
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width > 100)
                found = children[i];
        }
        if (children)
            XFree(children);
    }
    return found;
}

// True once the window shows something other than black at two points of
// its drawing area (Xvfb runs with a black root and no window manager).
bool Painted(Display* d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return false;
    for (auto [x, y] : {std::pair{a.width / 2, a.height - 20}, {a.width - 20, a.height / 2}}) {
        XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        if (pixel == 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    double idleSeconds = 10, musicSeconds = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--idle") && i + 1 < argc)
            idleSeconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--music") && i + 1 < argc)
            musicSeconds = std::atof(argv[++i]);
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--idle S] [--music S] -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "launch_probe: no X display\n");
        return 1;
    }

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
    }
    Window w = 0;
    double firstFrameMs = -1;
    while (Clock::now() - start < std::chrono::seconds(20)) {
        if (!w)
            w = FindMapped(d);
        if (w && Painted(d, w)) {
            firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long rss = ResidentKb(child);
    const double cpu0 = CpuMs(child);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double idleCpu = CpuMs(child) - cpu0;
    std::printf("first_frame_ms=%.1f rss_kb=%ld idle_cpu_ms=%.0f", firstFrameMs, rss, idleCpu);

    if (musicSeconds > 0 && w) {
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        const KeyCode f2 = XKeysymToKeycode(d, XStringToKeysym("F2"));
        XTestFakeKeyEvent(d, f2, True, CurrentTime);
        XTestFakeKeyEvent(d, f2, False, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double c0 = CpuMs(child);
        std::this_thread::sleep_for(std::chrono::duration<double>(musicSeconds));
        const double c1 = CpuMs(child);
        std::printf(" music_rss_kb=%ld music_cpu_pct=%.2f", ResidentKb(child), (c1 - c0) / (musicSeconds * 10.0));
    }
    std::printf("\n");
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(d);
    return firstFrameMs < 0 ? 1 : 0;
}
