#pragma once

#include <cstdlib>
#include <exception>

#include "platform/runtime/bytes.h"

namespace QL::Fuzz {

/// Each fuzzer defines this. An exception that leaves it is a finding.
void TestInput(ByteView input);

inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

/// Whether `read` came through. It may refuse its input with one of `Errors`, and no other.
template <class... Errors, class Read>
bool Accepts(Read read) {
    try {
        read();
        return true;
    } catch (const std::exception& error) {
        if (!(dynamic_cast<const Errors*>(&error) || ...)) {
            throw;
        }
        return false;
    }
}

}  // namespace QL::Fuzz

// NOLINTNEXTLINE(misc-definitions-in-headers): each fuzzer is a program of one file
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QL::Fuzz::TestInput({data, size});
    return 0;
}
