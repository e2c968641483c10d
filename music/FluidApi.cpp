#include "FluidApi.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace pelmora::fluid {

const Api* Load()
{
    static Api api;
    static const Api* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = nullptr;
        for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so"})
            if ((library = dlopen(name, RTLD_LAZY | RTLD_LOCAL)))
                break;
        if (!library) {
            std::fprintf(stderr, "pelmora: music: FluidSynth could not be loaded; playing in silence\n");
            return;
        }
        bool complete = true;
#define PELMORA_FLUID_RESOLVE(name)                                                                                   \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name));                                           \
    complete = complete && api.name;
        PELMORA_FLUID_FUNCTIONS(PELMORA_FLUID_RESOLVE)
#undef PELMORA_FLUID_RESOLVE
        if (complete)
            loaded = &api;
        else
            std::fprintf(stderr, "pelmora: music: this FluidSynth lacks functions the game needs; playing in silence\n");
    });
    return loaded;
}

} // namespace pelmora::fluid
