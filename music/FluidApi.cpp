#include "FluidApi.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::fluid {

namespace {

// The shared objects loaded into the program, by name.
std::set<std::string> LoadedObjects()
{
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// What was loaded before FluidSynth was first loaded.
std::mutex baselineLock;
std::set<std::string>* baseline = nullptr;

void NoteBaseline()
{
    std::lock_guard guard(baselineLock);
    if (!baseline)
        baseline = new std::set<std::string>(LoadedObjects());
}

bool HasTextRelocations(const dl_phdr_info& info)
{
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        if (info.dlpi_phdr[i].p_type != PT_DYNAMIC)
            continue;
        for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
             d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL)))
                return true;
    }
    return false;
}

using Range = std::pair<uintptr_t, uintptr_t>;

// The pages of a loaded object that hold nothing but its file's bytes: its
// read-only and code segments, whole pages, less any page the loader may
// have written (a writable segment's, the part made read-only after
// relocation) and the first page. That one holds the ELF and program
// headers, which are read whenever anyone walks the loaded objects (as
// LetGoOfWhatStayed does, and exception unwinding); one touch would bring
// back the pages around it too.
std::vector<Range> FilePages(const dl_phdr_info& info, uintptr_t page)
{
    const auto down = [page](uintptr_t a) { return a / page * page; };
    const auto up = [page](uintptr_t a) { return (a + page - 1) / page * page; };
    std::vector<Range> written{{down(info.dlpi_addr), down(info.dlpi_addr) + page}};
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const auto& h = info.dlpi_phdr[i];
        if ((h.p_type == PT_LOAD && (h.p_flags & PF_W)) || h.p_type == PT_GNU_RELRO)
            written.emplace_back(down(info.dlpi_addr + h.p_vaddr), up(info.dlpi_addr + h.p_vaddr + h.p_memsz));
    }
    const auto isWritten = [&written](uintptr_t start, uintptr_t end) {
        return std::any_of(written.begin(), written.end(),
                           [=](const Range& w) { return start < w.second && w.first < end; });
    };
    std::vector<Range> pages;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const auto& h = info.dlpi_phdr[i];
        if (h.p_type != PT_LOAD || (h.p_flags & PF_W))
            continue;
        uintptr_t start = down(info.dlpi_addr + h.p_vaddr), end = up(info.dlpi_addr + h.p_vaddr + h.p_memsz);
        while (start < end && isWritten(start, start + page))
            start += page;
        while (start < end && isWritten(end - page, end))
            end -= page;
        if (start < end && !isWritten(start, end))
            pages.emplace_back(start, end);
    }
    return pages;
}

// Some of what FluidSynth brings can never be unloaded: the sound server's
// client libraries and GLib's type system mark themselves so, and they hold
// on to libsndfile and its codecs; libinstpatch, and ALSA once used, must
// stay (see below and KeepAlsaLoaded). None of it runs while the music is
// off, so the program lets go of their pages that hold only their files'
// bytes: dropping those loses nothing, and touched again they come back
// from the file, which the system most likely still has cached. Asking the
// kernel to page them out would not do: it keeps pages another process maps
// too, and the sound server maps the same libraries.
void LetGoOfWhatStayed()
{
    std::set<std::string> before;
    {
        std::lock_guard guard(baselineLock);
        if (!baseline)
            return;
        before = *baseline;
    }
    struct Scan {
        const std::set<std::string>* before;
        uintptr_t page;
        std::vector<Range> pages;
    } scan{&before, static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& scan = *static_cast<Scan*>(data);
            if (!scan.before->count(info->dlpi_name) && !HasTextRelocations(*info))
                for (const Range& range : FilePages(*info, scan.page))
                    scan.pages.push_back(range);
            return 0;
        },
        &scan);
    // Once the walk is done: it holds the loader's lock.
    for (const auto& [start, end] : scan.pages)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

struct Loaded : Api {
    void* library = nullptr;
    ~Loaded()
    {
        dlclose(library);
        LetGoOfWhatStayed();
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
