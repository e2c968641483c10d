#pragma once

// What /proc tells about a running program: its memory, its CPU time, its
// page faults and how often its threads wake up.

#include <map>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace probe {

// Copies /proc/PID/smaps to PREFIX.WHEN (nothing when prefix is empty).
void CopySmaps(pid_t pid, const std::string& prefix, const char* when);
long ResidentKb(pid_t pid);
// The most it has held since the last ResetPeakResident (or its start).
long PeakResidentKb(pid_t pid);
// The pages resident in pid that other does not map too: what pid alone
// costs the machine beside it (the game beside the sound server, whose
// client libraries both map; the server holds their pages anyway). -1
// where the kernel does not tell which page is which (without root).
long OwnPagesKb(pid_t pid, pid_t other);
// Starts the peak over from what it holds now (Linux's clear_refs).
void ResetPeakResident(pid_t pid);
// The fields of /proc/PID/stat, numbered as proc(5) numbers them (from 1;
// the command's name, field 2, may hold spaces, so the fields after it are
// counted from its closing parenthesis). Empty for a field it lacks.
std::vector<std::string> StatFields(pid_t pid);
std::string StatField(const std::vector<std::string>& fields, std::size_t number);
// User plus system CPU time of the process and all its threads, those that
// have ended included, in ms (to the kernel's clock tick, 10 ms here).
double CpuMs(pid_t pid);
// The time on a CPU of the threads it has now, to the nanosecond (from the
// scheduler's own accounts): a thread that has ended is not in it.
double ThreadsCpuMs(pid_t pid);
// The main thread's time on a CPU and waiting for one, in ms (from the
// scheduler's own accounts, to the nanosecond).
std::pair<double, double> MainThreadCpuAndWaitMs(pid_t pid);
// Minor page faults of the whole process so far.
long MinorFaults(pid_t pid);
// Context switches of each of the process's threads, by thread id.
std::map<std::string, long> SwitchesByThread(pid_t pid);
// How often the process woke up between two counts: the switches of the
// threads alive at the end since the first count (all of them for a thread
// started since), and one for each thread that has ended since (it woke up
// at least to end; its own count went with it).
long WakeupsBetween(const std::map<std::string, long>& before, const std::map<std::string, long>& after);

} // namespace probe
