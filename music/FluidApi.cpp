#include "FluidApi.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace pelmora::fluid {

namespace {

// The files mapped into the program.
std::set<std::string> MappedFiles()
{
    std::set<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos)
            files.insert(line.substr(slash));
    }
    return files;
}

// What was mapped before FluidSynth was first loaded.
std::mutex baselineLock;
std::set<std::string>* baseline = nullptr;

void NoteBaseline()
{
    std::lock_guard guard(baselineLock);
    if (!baseline)
        baseline = new std::set<std::string>(MappedFiles());
}

// Some of what FluidSynth brings can never be unloaded: the sound server's
// client libraries and GLib's type system mark themselves so, and they hold
// on to libsndfile and its codecs; libinstpatch, and ALSA once used, must
// stay (see below and KeepAlsaLoaded). None of it runs while the music is
// off, so its pages that are the file's own, unchanged, are handed back to
// the system; they come back from the file if the music plays again. Pages
// the program changed stay as they are.
void PageOutWhatStayed()
{
    std::set<std::string> before;
    {
        std::lock_guard guard(baselineLock);
        if (!baseline)
            return;
        before = *baseline;
    }
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos || before.count(line.substr(slash)))
            continue;
        std::istringstream fields(line);
        unsigned long start = 0, end = 0;
        char dash = 0;
        if (fields >> std::hex >> start >> dash >> end && end > start)
            madvise(reinterpret_cast<void*>(start), end - start, MADV_PAGEOUT);
    }
}

struct Loaded : Api {
    void* library = nullptr;
    ~Loaded()
    {
        dlclose(library);
        PageOutWhatStayed();
    }
};

// libinstpatch registers its GObject types with GLib, which never forgets
// them: loaded a second time, it waits forever for types it cannot register
// twice. It is kept for the life of the program, whatever becomes of
// FluidSynth.
void KeepInstpatchLoaded()
{
    static std::once_flag once;
    std::call_once(once, [] { dlopen("libinstpatch-1.0.so.2", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE); });
}

} // namespace

void KeepAlsaLoaded()
{
    static std::once_flag once;
    std::call_once(once, [] { dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE); });
}

std::shared_ptr<const Api> Acquire()
{
    NoteBaseline();
    auto api = std::make_shared<Loaded>();
    for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so"})
        if ((api->library = dlopen(name, RTLD_LAZY | RTLD_LOCAL)))
            break;
    if (!api->library) {
        std::fprintf(stderr, "pelmora: music: FluidSynth could not be loaded; playing in silence\n");
        return nullptr;
    }
    KeepInstpatchLoaded();
    bool complete = true;
#define PELMORA_FLUID_RESOLVE(name)                                                                                   \
    api->name = reinterpret_cast<decltype(api->name)>(dlsym(api->library, #name));                                    \
    complete = complete && api->name;
    PELMORA_FLUID_FUNCTIONS(PELMORA_FLUID_RESOLVE)
#undef PELMORA_FLUID_RESOLVE
    if (!complete) {
        std::fprintf(stderr, "pelmora: music: this FluidSynth lacks functions the game needs; playing in silence\n");
        return nullptr;
    }
    return api;
}

} // namespace pelmora::fluid
