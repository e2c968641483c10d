/*
 * Takes its figures from Linux's /proc, opening the files afresh on each call and keeping nothing
 * between calls. Most functions parse text: KbField picks one labelled line, StatFields splits the
 * stat line for CpuMs and MinorFaults, and ForEachThread walks the task folder for the per-thread
 * totals. OwnPagesKb instead reads binary page entries for two processes and compares their frame
 * numbers. A process that can't be read yields -1, zero or an empty result depending on the
 * function, so a zero CPU time may mean that nothing was read.
 */
#include "ProcStats.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>
#include <unistd.h>

namespace probe {

void CopySmaps(pid_t pid, const std::string& prefix, const char* when)
{
    if (prefix.empty())
        return;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream(prefix + "." + when) << smaps.rdbuf();
}

namespace {

// The number of kB on the line of a /proc file that starts with field.
long KbField(const std::string& path, const char* field)
{
    std::ifstream file(path);
    std::string line;
    // The match is anchored at the line's start. atol skips the blanks after the label and stops
    // at the unit, so "VmRSS:   5120 kB" gives 5120.
    while (std::getline(file, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

} // namespace

long ResidentKb(pid_t pid) { return KbField("/proc/" + std::to_string(pid) + "/status", "VmRSS:"); }

long PeakResidentKb(pid_t pid) { return KbField("/proc/" + std::to_string(pid) + "/status", "VmHWM:"); }

namespace {

// The frames of memory (pagemap(5): bit 63 present, bits 0-54 the frame)
// of every page resident in pid, into frames; false when the kernel does not
// tell them (they read as zero without CAP_SYS_ADMIN).
bool AddResidentFrames(pid_t pid, std::unordered_set<std::uint64_t>& frames)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream maps(proc + "/maps");
    const int pagemap = open((proc + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return false;
    const std::uint64_t page = std::uint64_t(sysconf(_SC_PAGESIZE));
    bool told = false;
    std::string line;
    std::vector<std::uint64_t> entries;
    while (std::getline(maps, line)) {
        if (line.find("[vsyscall]") != std::string::npos)
            continue;
        std::uint64_t from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64, &from, &to) != 2)
            continue;
        // One 64-bit entry per page, indexed by virtual page number: with 4096-byte pages, the
        // range 0x1000-0x4000 needs 3 entries, read from byte offset 8.
        entries.resize((to - from) / page);
        const ssize_t got = pread(pagemap, entries.data(), entries.size() * sizeof(std::uint64_t),
                                  static_cast<off_t>(from / page * sizeof(std::uint64_t)));
        // The division is signed on purpose: a failed pread returns -1, and -1 / 8 is 0, so the
        // loop is skipped. A short read visits just the entries that arrived.
        for (ssize_t i = 0; i < got / ssize_t(sizeof(std::uint64_t)); ++i) {
            const std::uint64_t frame = entries[std::size_t(i)] & ((std::uint64_t(1) << 55) - 1);
            if (entries[std::size_t(i)] >> 63 && frame) {
                frames.insert(frame);
                told = true;
            }
        }
    }
    close(pagemap);
    return told;
}

} // namespace

long OwnPagesKb(pid_t pid, pid_t other)
{
    // Sets count a frame once however often a process maps it. With mine {5, 6, 9} and theirs {6},
    // two pages are left, 8 kB at 4096 bytes a page.
    std::unordered_set<std::uint64_t> mine, theirs;
    if (!AddResidentFrames(pid, mine) || !AddResidentFrames(other, theirs))
        return -1;
    long own = 0;
    for (const std::uint64_t frame : mine)
        own += !theirs.count(frame);
    return own * (sysconf(_SC_PAGESIZE) / 1024);
}

// The temporary stream is destroyed at the end of the statement, which flushes the write before
// the function returns.
void ResetPeakResident(pid_t pid) { std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5\n"; }

std::vector<std::string> StatFields(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // Three empty placeholders (0 to 2) make the index equal the field number, as the state, field
    // 3, is the first one pushed.
    std::vector<std::string> fields(3);
    // The last parenthesis is sought because the name may contain some itself: in "42 (a) b) S 1"
    // the text after it starts at S.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(text.substr(close + 2));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

std::string StatField(const std::vector<std::string>& fields, std::size_t number)
{
    return number < fields.size() ? fields[number] : std::string();
}

double CpuMs(pid_t pid)
{
    const auto fields = StatFields(pid);
    // User and system ticks. With 100 ticks a second, 150 + 50 ticks give 2000 ms; missing fields
    // count as 0.
    const double ticks = std::atof(StatField(fields, 14).c_str()) + std::atof(StatField(fields, 15).c_str());
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {

// Calls visit with each thread's id and its /proc folder.
template <typename Visit>
void ForEachThread(pid_t pid, Visit visit)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    // If the folder can't be opened, visit is never called, and callers keep their zero or empty
    // result.
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                visit(std::string(entry->d_name), tasks + "/" + entry->d_name);
        closedir(dir);
    }
}

} // namespace

double ThreadsCpuMs(pid_t pid)
{
    double total = 0;
    ForEachThread(pid, [&](const std::string&, const std::string& folder) {
        std::ifstream schedstat(folder + "/schedstat");
        // Stays 0 if the thread ended after being listed, so it adds nothing to the sum.
        double onCpu = 0;
        schedstat >> onCpu;
        total += onCpu;
    });
    return total / 1e6;
}

std::pair<double, double> MainThreadCpuAndWaitMs(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double onCpu = 0, waiting = 0;
    schedstat >> onCpu >> waiting;
    return {onCpu / 1e6, waiting / 1e6};
}

long MinorFaults(pid_t pid)
{
    const std::string faults = StatField(StatFields(pid), 10);
    return faults.empty() ? -1 : std::atol(faults.c_str());
}

std::map<std::string, long> SwitchesByThread(pid_t pid)
{
    std::map<std::string, long> switches;
    ForEachThread(pid, [&](const std::string& id, const std::string& folder) {
        std::ifstream status(folder + "/status");
        std::string line;
        long total = 0;
        // Both labels are tested from position 0, so the shorter one doesn't also match inside
        // "nonvoluntary_ctxt_switches:".
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.c_str() + line.find(':') + 1);
        switches[id] = total;
    });
    return switches;
}

// From {a: 10, b: 5} to {a: 14, c: 3} gives 4 for a, 3 for the new c and 1 for the ended b: 8.
long WakeupsBetween(const std::map<std::string, long>& before, const std::map<std::string, long>& after)
{
    long wakeups = 0;
    for (const auto& [thread, switches] : after) {
        const auto earlier = before.find(thread);
        wakeups += switches - (earlier == before.end() ? 0 : earlier->second);
    }
    for (const auto& [thread, switches] : before)
        if (!after.count(thread))
            ++wakeups;
    return wakeups;
}

} // namespace probe
