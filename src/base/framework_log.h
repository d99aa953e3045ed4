#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/runtime/composite_format.h"

namespace QL {

enum class FrameworkLogLevel : std::uint8_t { Debug, Info, Warning, Error, Fatal };

/// Takes FrameworkLog's messages, on whichever thread logs.
class ILogHelper {
public:
    virtual ~ILogHelper() = default;

    virtual void Log(FrameworkLogLevel level, std::string_view message) = 0;
};

/// Writes to the log console. A fatal message is thrown as a FrameworkException instead.
class DefaultLogHelper final : public ILogHelper {
public:
    void Log(FrameworkLogLevel level, std::string_view message) override;
};

/// The log of the game's code. Each level takes one value, which is logged as it is, or a format
/// with its arguments. Without a helper nothing happens, not even the formatting.
namespace FrameworkLog {

void SetLogHelper(std::shared_ptr<ILogHelper> helper);

void Write(FrameworkLogLevel level, const Platform::FormatArgument& message,
           std::initializer_list<Platform::FormatArgument> arguments = {});

template <class... Arguments>
void Debug(const Platform::FormatArgument& message, const Arguments&... arguments) {
    Write(FrameworkLogLevel::Debug, message, {arguments...});
}

template <class... Arguments>
void Info(const Platform::FormatArgument& message, const Arguments&... arguments) {
    Write(FrameworkLogLevel::Info, message, {arguments...});
}

template <class... Arguments>
void Warning(const Platform::FormatArgument& message, const Arguments&... arguments) {
    Write(FrameworkLogLevel::Warning, message, {arguments...});
}

template <class... Arguments>
void Error(const Platform::FormatArgument& message, const Arguments&... arguments) {
    Write(FrameworkLogLevel::Error, message, {arguments...});
}

template <class... Arguments>
void Fatal(const Platform::FormatArgument& message, const Arguments&... arguments) {
    Write(FrameworkLogLevel::Fatal, message, {arguments...});
}

}  // namespace FrameworkLog

/// The short form of FrameworkLog.
namespace Log {

using FrameworkLog::Debug;
using FrameworkLog::Error;
using FrameworkLog::Fatal;
using FrameworkLog::Info;
using FrameworkLog::Warning;

/// For messages about resources.
template <class... Arguments>
void Res(const Platform::FormatArgument& message, const Arguments&... arguments) {
    Debug(message, arguments...);
}

}  // namespace Log
}  // namespace QL
