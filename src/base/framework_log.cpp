/*
 * Passes log messages to one shared helper that can be replaced at run time. Write fetches the
 * helper, builds the text and hands it over; DefaultLogHelper then picks the console call by
 * level.
 */
#include "base/framework_log.h"

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/runtime/console.h"
#include "platform/runtime/shared_slot.h"
#include "platform/runtime/type_registry.h"

namespace QL {
namespace {

Platform::SharedSlot<ILogHelper> s_LogHelper;

}  // namespace

QL_REGISTER_TYPE(DefaultLogHelper);

void DefaultLogHelper::Log(FrameworkLogLevel level, std::string_view message) {
    switch (level) {
        case FrameworkLogLevel::Debug:
        case FrameworkLogLevel::Info: return Platform::Console::Log(message);
        case FrameworkLogLevel::Warning: return Platform::Console::Warning(message);
        case FrameworkLogLevel::Error: return Platform::Console::Error(message);
        // Fatal lands here, so with this helper FrameworkLog::Fatal ends in an exception that its
        // caller has to expect.
        default: throw FrameworkException(std::string(message));
    }
}

void FrameworkLog::SetLogHelper(std::shared_ptr<ILogHelper> helper) {
    s_LogHelper.Set(std::move(helper));
}

void FrameworkLog::Write(FrameworkLogLevel level, const Platform::FormatArgument& message,
                         std::initializer_list<Platform::FormatArgument> arguments) {
    if (const auto helper = s_LogHelper.Get()) {
        const std::string text = Platform::ToText(message);
        // Without arguments the text is not treated as a format, so a message that contains braces
        // is logged unchanged.
        helper->Log(level,
                    arguments.size() == 0 ? text : Utility::Text::FormatWith(text, arguments));
    }
}

}  // namespace QL
