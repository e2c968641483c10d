#pragma once

#include <QString>

namespace pelmora::storage {

// A base folder by the XDG base-directory rule: $variable when it is an
// absolute path; a relative or empty value is invalid and ignored for
// underHome in the home folder ("XDG_CONFIG_HOME", ".config").
QString XdgFolder(const char* variable, const char* underHome);

} // namespace pelmora::storage
