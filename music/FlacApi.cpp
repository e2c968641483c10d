/*
 * Each Acquire opens libFLAC and fills a table of its functions; dropping the table's last holder
 * undoes that open.
 */
#include "FlacApi.h"

#include <dlfcn.h>

namespace pelmora::flac {

namespace {

// Api has no virtual destructor, but a shared_ptr created as Loaded still runs this one when held
// as Api.
struct Loaded : Api {
    void* library = nullptr;
    ~Loaded() { dlclose(library); }
};

} // namespace

std::shared_ptr<const Api> Acquire()
{
    auto api = std::make_shared<Loaded>();
    // Debian 13's libFLAC, then Debian 12's: the decoder's interface is the
    // same in both.
    for (const char* name : {"libFLAC.so.14", "libFLAC.so.12"})
        if ((api->library = dlopen(name, RTLD_LAZY | RTLD_LOCAL)))
            break;
    if (!api->library)
        return nullptr;
    bool complete = true;
// One missing symbol leaves complete false for good, whatever resolves after it.
#define PELMORA_FLAC_RESOLVE(name)                                                                                    \
    api->name = reinterpret_cast<decltype(api->name)>(dlsym(api->library, #name));                                    \
    complete = complete && api->name;
    PELMORA_FLAC_FUNCTIONS(PELMORA_FLAC_RESOLVE)
#undef PELMORA_FLAC_RESOLVE
    if (!complete)
        return nullptr;
    return api;
}

} // namespace pelmora::flac
