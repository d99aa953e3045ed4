/*
 * Sends log entries of all threads through one lock to the sink, or to the standard streams
 * without one. Log, Warning, Error and Exception all end in Write, which holds the lock while the
 * sink runs; a sink must therefore not wait for another thread that logs.
 */
#include "platform/runtime/console.h"

#include <cstdio>
#include <mutex>

#include "platform/runtime/type.h"

namespace QL::Platform::Console {
namespace {

struct Output {
    // Recursive, because a sink may do something that logs.
    std::recursive_mutex mutex;
    Sink sink;
};

Output& TheOutput() {
    // Never deleted, so that destructors of static objects can still log while the program ends.
    static auto& s_Output = *new Output;
    return s_Output;
}

void Write(Severity severity, std::string_view message) {
    Output& output = TheOutput();
    const std::scoped_lock lock(output.mutex);
    if (output.sink) {
        output.sink(severity, message);
        return;
    }
    std::string line = severity == Severity::Error     ? "error: "
                       : severity == Severity::Warning ? "warning: "
                                                       : "";
    line.append(message).push_back('\n');
    std::FILE* file = severity == Severity::Log ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
}

}  // namespace

void SetSink(Sink sink) {
    Output& output = TheOutput();
    const std::scoped_lock lock(output.mutex);
    output.sink = std::move(sink);
}

void Log(std::string_view message) {
    Write(Severity::Log, message);
}

void Warning(std::string_view message) {
    Write(Severity::Warning, message);
}

void Error(std::string_view message) {
    Write(Severity::Error, message);
}

void Exception(std::exception_ptr error) {
    try {
        // Rethrowing is how the type behind the pointer is reached; `error` must not be null.
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& exception) {
        Error(DottedName(typeid(exception)) + ": " + exception.what());
    } catch (...) {
        Error("An exception of an unknown type was thrown.");
    }
}

}  // namespace QL::Platform::Console
