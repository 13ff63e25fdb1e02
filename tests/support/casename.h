#pragma once

// The name GoogleTest shows for a case of a table: the case's own words, with every
// character a test name cannot hold made '_'.
#include <cctype>
#include <string>

namespace gwtest {

struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};

} // namespace gwtest
