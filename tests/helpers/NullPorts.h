#pragma once

#include "SilentPorts.h"

namespace pelmora::testing {

// Ports that do nothing, so a benchmark measures the rules alone.
using NullView = SilentView;
using NullLife = SilentLife;
using NullMusic = SilentMusic;

} // namespace pelmora::testing
