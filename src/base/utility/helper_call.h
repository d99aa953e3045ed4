#pragma once

#include <exception>
#include <string_view>

#include "base/framework_exception.h"
#include "base/utility/text.h"

namespace QL::Utility {

/// Calls into a replaceable helper. A failure that is not the framework's own comes out as a
/// FrameworkException, with its message in `format` and itself as the inner exception.
template <class Call>
auto CallHelper(std::string_view format, Call call) {
    try {
        return call();
    } catch (const FrameworkException&) {
        throw;
    } catch (const std::exception& exception) {
        throw FrameworkException(Text::Format(format, exception), std::current_exception());
    } catch (...) {
        throw FrameworkException(Text::Format(format, "unknown"), std::current_exception());
    }
}

}  // namespace QL::Utility
