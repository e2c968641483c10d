#include "FluidApi.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace pelmora::fluid {

namespace {

struct Loaded : Api {
    void* library = nullptr;
    ~Loaded() { dlclose(library); }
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
