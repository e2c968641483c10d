// Starts a program on the X display in $DISPLAY and measures it as a player
// would feel it: the time from process start until its window shows its
// first painted frame, its resident memory once started, the CPU time it
// uses sitting idle and how often its threads wake up meanwhile, and optionally (--music) the same after pressing F2,
// which starts a game and its music: the time until the first sound reaches
// the sound server's monitor (when --monitor names a command that writes
// what the server plays as raw 16-bit samples), then, after switching the
// music off through its menu (Alt+G, S, Return), the memory a second later.
// With the first frame it prints the main thread's CPU time and its time
// waiting for a CPU up to then, and the page faults so far, to tell work
// from waiting. While the program starts, the probe only waits for X
// events (see FrameWatch), so that it takes no CPU from it.
// Before F2 the same menus are opened and closed once (menu_rss_kb), so that
// the memory after switching off can also be set against a game that has
// paid for its menus.
//
// With --tone COMMAND (a command that plays raw 16-bit mono 44.1 kHz samples
// from its input, such as pacat), a short tone is played that way once the
// music is off, and the time until the monitor hears it is printed too: the
// sound server's own delay, which F2 to the first sound includes (a null
// sink's varies between runs from tens of ms to over a second).
//
// With --frame FILE, the window as it looks a second after its first painted
// frame is written to FILE (PPM), to compare start-ups picture for picture.
//
// With --smaps PREFIX, the program's /proc smaps are copied to PREFIX.idle,
// PREFIX.menu, PREFIX.music and PREFIX.off where those memory figures are
// taken, to see what makes them.
//
// With --server-pid PID (the sound server's), the server's CPU is measured
// over the same idle and music windows as the program's, since a stream's
// cost is paid there too; and with the music's memory, what the program and
// the server hold for it together (*_machine_kb): the program's pages that
// the server does not map too, and what the server has grown by since the
// program started.
//
// With --at-frame COMMAND, COMMAND PID is run once the first frame shows
// (for example callgrind_control -d, to count the instructions until then
// under callgrind), and the probe ends there.
//
// Usage: launch_probe [--idle SECONDS] [--music SECONDS] [--monitor COMMAND]
//                     [--tone COMMAND] [--smaps PREFIX] [--frame FILE]
//                     [--server-pid PID] [--at-frame COMMAND]
//                     -- PROGRAM [ARGS...]
// Prints one line of name=value pairs.

#include "ProcStats.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace probe;
using Clock = std::chrono::steady_clock;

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

// Waits for a program's first painted frame on X events rather than by
// polling, so that the probe takes no CPU or X server time from the program
// while it starts: new top-level windows are reported (substructure events
// on the root window), each is watched with a DAMAGE object, and only when
// one reports new drawing does the probe look at its pixels. Without the
// DAMAGE extension, and as a safety net, it looks every 50 ms.
class FrameWatch {
public:
    explicit FrameWatch(Display* d) : d_(d)
    {
        int error = 0;
        hasDamage_ = XDamageQueryExtension(d_, &damageEvent_, &error);
        XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
        XSync(d_, False);
    }
    ~FrameWatch()
    {
        for (Damage damage : damages_)
            XDamageDestroy(d_, damage);
        XSelectInput(d_, DefaultRootWindow(d_), NoEventMask);
        XSync(d_, False);
    }

    // The first mapped top-level window showing its first frame; 0 if none
    // does by the deadline.
    Window WaitForFirstFrame(Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            while (XPending(d_)) {
                XEvent e;
                XNextEvent(d_, &e);
                Window candidate = 0;
                if (e.type == CreateNotify && hasDamage_) {
                    damages_.push_back(XDamageCreate(d_, e.xcreatewindow.window, XDamageReportNonEmpty));
                    candidate = e.xcreatewindow.window; // it may have drawn before the watch began
                } else if (e.type == MapNotify) {
                    candidate = e.xmap.window;
                } else if (hasDamage_ && e.type == damageEvent_ + XDamageNotify) {
                    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(e);
                    XDamageSubtract(d_, damage.damage, None, None);
                    candidate = damage.drawable;
                }
                if (candidate && Viewable(candidate) && Painted(d_, candidate))
                    return candidate;
            }
            pollfd connection{ConnectionNumber(d_), POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (poll(&connection, 1, static_cast<int>(std::clamp<long>(left.count(), 0, 50))) == 0) {
                const Window w = FindMapped(d_);
                if (w && Painted(d_, w))
                    return w;
            }
        }
        return 0;
    }

private:
    bool Viewable(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable && a.width > 100;
    }

    Display* d_;
    bool hasDamage_ = false;
    int damageEvent_ = 0;
    std::vector<Damage> damages_;
};

// The window's picture as a binary PPM file.
void SaveFrame(Display* d, Window w, const std::string& path)
{
    XWindowAttributes a;
    if (path.empty() || !XGetWindowAttributes(d, w, &a))
        return;
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << a.width << ' ' << a.height << "\n255\n";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            out.put(char((pixel & image->red_mask) >> 16)).put(char((pixel & image->green_mask) >> 8));
            out.put(char(pixel & image->blue_mask));
        }
    XDestroyImage(image);
}

void PressKeys(Display* d, std::initializer_list<const char*> held, const char* key)
{
    for (const char* k : held)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(k)), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    for (const char* k : held)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(k)), False, CurrentTime);
    XSync(d, False);
}

// ゲーム (Alt+G), 各種設定 (S), then the given keys, each given time to act.
void ThroughSettingsMenu(Display* d, std::initializer_list<const char*> keys)
{
    PressKeys(d, {"Alt_L"}, "g");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PressKeys(d, {}, "s");
    for (const char* key : keys) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PressKeys(d, {}, key);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Reads what the sound server plays and notes when the first sample that
// is not silence arrives.
class Monitor {
public:
    explicit Monitor(const std::string& command)
    {
        if (command.empty())
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pipe_ = fdopen(fds[0], "r");
        if (pipe_)
            reader_ = std::thread([this] { Read(); });
    }
    // Ends the recording: a monitor that listens at a short latency makes
    // the sound server wake that often, which is no cost of the program.
    ~Monitor()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable())
            reader_.join();
        if (pipe_)
            fclose(pipe_);
    }
    // Forgets the sound heard so far.
    void Rearm() { firstSound_ = Clock::time_point{}; }
    // Ms from since to the first sound after it; -1 if none within bound.
    double FirstSoundAfter(Clock::time_point since, std::chrono::seconds bound)
    {
        if (!pipe_)
            return -1;
        while (Clock::now() - since < bound) {
            const auto heard = firstSound_.load();
            if (heard != Clock::time_point{})
                return std::chrono::duration<double, std::milli>(heard - since).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }

private:
    void Read()
    {
        std::int16_t samples[256];
        for (;;) {
            const std::size_t n = std::fread(samples, sizeof samples[0], 256, pipe_);
            if (n == 0)
                break;
            for (std::size_t i = 0; i < n; ++i)
                if (samples[i] > 64 || samples[i] < -64) {
                    auto none = Clock::time_point{};
                    firstSound_.compare_exchange_strong(none, Clock::now());
                    break;
                }
        }
    }

    pid_t pid_ = -1;
    FILE* pipe_ = nullptr;
    std::thread reader_;
    std::atomic<Clock::time_point> firstSound_{};
};

} // namespace

int main(int argc, char** argv)
{
    double idleSeconds = 10, musicSeconds = 0;
    std::string monitorCommand, toneCommand, smapsPrefix, framePath, atFrameCommand;
    pid_t server = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--idle") && i + 1 < argc)
            idleSeconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--music") && i + 1 < argc)
            musicSeconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--monitor") && i + 1 < argc)
            monitorCommand = argv[++i];
        else if (!std::strcmp(argv[i], "--smaps") && i + 1 < argc)
            smapsPrefix = argv[++i];
        else if (!std::strcmp(argv[i], "--tone") && i + 1 < argc)
            toneCommand = argv[++i];
        else if (!std::strcmp(argv[i], "--frame") && i + 1 < argc)
            framePath = argv[++i];
        else if (!std::strcmp(argv[i], "--server-pid") && i + 1 < argc)
            server = static_cast<pid_t>(std::atol(argv[++i]));
        else if (!std::strcmp(argv[i], "--at-frame") && i + 1 < argc)
            atFrameCommand = argv[++i];
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr,
                     "usage: %s [--idle S] [--music S] [--monitor C] [--tone C] [--smaps P] [--frame F] "
                     "[--server-pid P] [--at-frame C] -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "launch_probe: no X display\n");
        return 1;
    }
    // Windows come and go while the probe looks at them (a toolkit makes
    // and drops helper windows as it starts): asking about one that has
    // just gone fails, and must not end the probe, as Xlib's own handler
    // would.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    std::optional<FrameWatch> watch(std::in_place, d);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
    }
    double firstFrameMs = -1, cpuToFrame = -1, threadsCpuToFrame = -1;
    std::pair<double, double> mainToFrame{-1, -1};
    long faultsToFrame = -1;
    // Under callgrind a start takes a hundred times longer.
    const Window w = watch->WaitForFirstFrame(start + std::chrono::seconds(atFrameCommand.empty() ? 20 : 300));
    watch.reset();
    if (w) {
        firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        mainToFrame = MainThreadCpuAndWaitMs(child);
        cpuToFrame = CpuMs(child);
        threadsCpuToFrame = ThreadsCpuMs(child);
        faultsToFrame = MinorFaults(child);
    }
    if (!atFrameCommand.empty()) {
        const int ran = w ? std::system((atFrameCommand + " " + std::to_string(child)).c_str()) : -1;
        std::printf("first_frame_ms=%.1f at_frame_status=%d\n", firstFrameMs, ran);
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        XCloseDisplay(d);
        return w && ran == 0 ? 0 : 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long rss = ResidentKb(child);
    // The sound server before this run's music: what the music adds to it
    // is counted with the program's own pages.
    const long serverBefore = server ? ResidentKb(server) : 0;
    const auto heldWithServer = [&] {
        const long own = OwnPagesKb(child, server);
        return own < 0 ? -1 : own + ResidentKb(server) - serverBefore;
    };
    CopySmaps(child, smapsPrefix, "idle");
    if (w)
        SaveFrame(d, w, framePath);
    const double cpu0 = CpuMs(child), serverCpu0 = server ? CpuMs(server) : 0;
    const auto switches0 = SwitchesByThread(child);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const double idleCpu = CpuMs(child) - cpu0;
    const long idleWakeups = WakeupsBetween(switches0, SwitchesByThread(child));
    std::printf("first_frame_ms=%.1f cpu_to_frame_ms=%.0f threads_cpu_to_frame_ms=%.1f main_cpu_to_frame_ms=%.1f "
                "main_runqueue_to_frame_ms=%.1f "
                "faults_to_frame=%ld rss_kb=%ld idle_cpu_ms=%.0f idle_wakeups=%ld",
                firstFrameMs, cpuToFrame, threadsCpuToFrame, mainToFrame.first, mainToFrame.second, faultsToFrame, rss, idleCpu,
                idleWakeups);
    if (server)
        std::printf(" server_idle_cpu_pct=%.2f", (CpuMs(server) - serverCpu0) / (idleSeconds * 10.0));

    if (musicSeconds > 0 && w) {
        // A null sink that nobody listens to renders up to two seconds of
        // silence ahead, and follows the monitor's short latency only once
        // that has played: the monitor connects well before F2, so that the
        // music's first sound does not queue behind it (measured: F2 to the
        // first sound swung between 40 ms and 1.6 s with 0.3 s).
        std::optional<Monitor> monitor(std::in_place, monitorCommand);
        const auto listening = Clock::now();
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        ThroughSettingsMenu(d, {"Escape", "Escape"});
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        std::printf(" menu_rss_kb=%ld", ResidentKb(child));
        if (server)
            std::printf(" menu_machine_kb=%ld", heldWithServer());
        CopySmaps(child, smapsPrefix, "menu");

        std::this_thread::sleep_until(listening + std::chrono::milliseconds(2500));
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        ResetPeakResident(child); // the peak while the music starts and plays
        const auto pressed = Clock::now();
        PressKeys(d, {}, "F2");
        const double firstSound = monitor->FirstSoundAfter(pressed, std::chrono::seconds(2));
        monitor.reset(); // not while the CPU is measured
        std::this_thread::sleep_until(pressed + std::chrono::seconds(2));
        const double c0 = CpuMs(child), s0 = server ? CpuMs(server) : 0;
        std::this_thread::sleep_for(std::chrono::duration<double>(musicSeconds));
        const double c1 = CpuMs(child), s1 = server ? CpuMs(server) : 0;
        std::printf(" f2_to_sound_ms=%.1f music_rss_kb=%ld music_peak_rss_kb=%ld music_cpu_pct=%.2f", firstSound,
                    ResidentKb(child), PeakResidentKb(child), (c1 - c0) / (musicSeconds * 10.0));
        CopySmaps(child, smapsPrefix, "music");
        if (server)
            std::printf(" server_music_cpu_pct=%.2f music_and_server_cpu_pct=%.2f music_machine_kb=%ld",
                        (s1 - s0) / (musicSeconds * 10.0), (c1 - c0 + s1 - s0) / (musicSeconds * 10.0),
                        heldWithServer());
        ThroughSettingsMenu(d, {"Return"}); // its first item: the music switch
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        std::printf(" off_rss_kb=%ld", ResidentKb(child));
        if (server)
            std::printf(" off_machine_kb=%ld", heldWithServer());
        CopySmaps(child, smapsPrefix, "off");
        if (!toneCommand.empty()) {
            monitor.emplace(monitorCommand);
            std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // as before F2
            if (FILE* tone = popen(toneCommand.c_str(), "w")) {
                std::int16_t samples[44100 / 4];
                for (std::size_t n = 0; n < std::size(samples); ++n)
                    samples[n] = static_cast<std::int16_t>(8000 * std::sin(n * 2 * 3.14159265 * 440 / 44100));
                monitor->Rearm();
                const auto played = Clock::now();
                std::fwrite(samples, sizeof samples[0], std::size(samples), tone);
                pclose(tone); // once it has been played
                std::printf(" tone_to_sound_ms=%.1f", monitor->FirstSoundAfter(played, std::chrono::seconds(3)));
            }
        }
    }
    std::printf("\n");
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(d);
    return firstFrameMs < 0 ? 1 : 0;
}
