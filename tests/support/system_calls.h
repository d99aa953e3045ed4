#pragma once

#include <functional>
#include <string>

namespace QL::Testing {

/// While it lives, `hook` is asked before each rename, link, remove and fsync of the process, one
/// at a time, as in "rename /new/path". When it answers true the call fails with an I/O error.
class SystemCallHook {
public:
    explicit SystemCallHook(std::function<bool(const std::string& call)> hook);
    SystemCallHook(const SystemCallHook&) = delete;
    SystemCallHook& operator=(const SystemCallHook&) = delete;
    ~SystemCallHook();
};

}  // namespace QL::Testing
