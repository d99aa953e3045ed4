#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

/// The log console. Any thread may write to it.
namespace QL::Platform::Console {

enum class Severity { Log, Warning, Error };

using Sink = std::function<void(Severity severity, std::string_view message)>;

/// The sink gets one entry at a time. Without one, plain entries go to the standard output and the
/// others to the standard error.
void SetSink(Sink sink);

void Log(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);

/// An error entry with the exception's type and message.
void Exception(std::exception_ptr error);

/// Runs `action`, and logs what it throws instead of passing it on.
template <class Action>
void Guard(Action&& action) {
    try {
        action();
    } catch (...) {
        Exception(std::current_exception());
    }
}

}  // namespace QL::Platform::Console
