#pragma once

#include <cstdint>
#include <string>

/// The envelope of the withdraw path; only `code` and `data` are read.
template <class T> struct WithDrawResponse
{
    std::int32_t count = 0;
    std::int32_t wwd = 0;
    std::int32_t code = 0;
    std::string msg;
    std::int32_t page_total = 0;
    T data{};
};
