#pragma once

#include <vector>

namespace pelmora::testing {

// All 100 cells so that each touches the one before: down column 1, up
// column 2, and so on. Press is any {column, row} aggregate.
template <class Press>
std::vector<Press> Snake()
{
    std::vector<Press> out;
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i)
            out.push_back({column, column % 2 ? i + 1 : 10 - i});
    return out;
}

} // namespace pelmora::testing
