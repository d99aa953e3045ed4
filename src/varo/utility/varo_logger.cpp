#include "varo/utility/varo_logger.h"

#include "platform/runtime/console.h"

namespace VARO {
namespace {

namespace Console = Platform::Console;

std::shared_ptr<ILog>& LogHandler() {
    static auto& s_Handler = *new std::shared_ptr<ILog>;
    return s_Handler;
}

template <class Entry>
void Write(void (ILog::*toHandler)(Entry), void (*toConsole)(Entry), const Entry& entry) {
    if (const auto handler = LogHandler()) {
        (*handler.*toHandler)(entry);
    } else {
        toConsole(entry);
    }
}

}  // namespace

void VAROLogger::SetLogHandler(std::shared_ptr<ILog> handler) {
    LogHandler() = std::move(handler);
}

void VAROLogger::Log(std::string_view message) {
    Write(&ILog::Log, Console::Log, message);
}

void VAROLogger::Warning(std::string_view message) {
    Write(&ILog::Warning, Console::Warning, message);
}

void VAROLogger::Error(std::string_view message) {
    Write(&ILog::Error, Console::Error, message);
}

void VAROLogger::Exception(std::exception_ptr exception) {
    Write(&ILog::Exception, Console::Exception, exception);
}

}  // namespace VARO
