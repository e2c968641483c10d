/*
 * Reads a process's figures from its text files under /proc, opening them afresh at each call and
 * keeping no state between calls. Failed reads don't throw: memory and fault counts come back as
 * -1, times as 0 and thread counts as an empty map. For wakeups, a caller takes SwitchesByThread
 * twice and hands both maps, the earlier first, to WakeupsBetween.
 */
#include "ProcStats.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace probe {

void CopySmaps(pid_t pid, const std::string& prefix, const char* when)
{
    if (prefix.empty())
        return;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream(prefix + "." + when) << smaps.rdbuf();
}

long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The number follows the six characters of the label; atol skips the blanks before it and
    // stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long PeakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// The temporary stream is closed at the end of the statement, so the write has reached the kernel
// on return.
void ResetPeakResident(pid_t pid) { std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5\n"; }

std::vector<std::string> StatFields(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // Three empty places stand for numbers 0 to 2, so the first word after the name lands at index
    // 3.
    std::vector<std::string> fields(3);
    // The last parenthesis counts, as the name may hold some itself: in "7 (a) b) S 1" field 3 is
    // S.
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
    // A missing field reads as an empty string, which atof turns into 0.
    const double ticks = std::atof(StatField(fields, 14).c_str()) + std::atof(StatField(fields, 15).c_str());
    // At 100 ticks a second, 250 ticks make 2500 ms.
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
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
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream status(tasks + "/" + entry->d_name + "/status");
            std::string line;
            long total = 0;
            // Matching at the line's start keeps the two labels apart, since one ends with the
            // other; both counts are added.
            while (std::getline(status, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    total += std::atol(line.c_str() + line.find(':') + 1);
            switches[entry->d_name] = total;
        }
        closedir(dir);
    }
    return switches;
}

long WakeupsBetween(const std::map<std::string, long>& before, const std::map<std::string, long>& after)
{
    // With A:5, B:3 before and A:9, C:2 after, A adds 4, C adds 2 and the ended B adds 1, making
    // 7.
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
