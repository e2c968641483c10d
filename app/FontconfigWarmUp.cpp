#include "FontconfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace pelmora {

// FcInit loads the configuration that every later fontconfig call uses;
// Qt's font database then finds it loaded.
FontconfigWarmUp::FontconfigWarmUp() : thread_([] { FcInit(); }) {}

FontconfigWarmUp::~FontconfigWarmUp() { Wait(); }

void FontconfigWarmUp::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace pelmora
