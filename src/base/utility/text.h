#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/composite_format.h"

namespace QL {

/// Formats for Utility::Text, on whichever thread calls.
class ITextHelper {
public:
    virtual ~ITextHelper() = default;

    [[nodiscard]] virtual std::string Format(std::string_view format,
                                             Platform::FormatArguments arguments) = 0;
};

/// Formats in a buffer that each thread reuses, so that only the result is allocated.
class DefaultTextHelper final : public ITextHelper {
public:
    static constexpr std::size_t StringBuilderCapacity = 1024;

    [[nodiscard]] std::string Format(std::string_view format,
                                     Platform::FormatArguments arguments) override;
};

namespace Utility::Text {

/// Null goes back to the platform's formatting.
void SetTextHelper(std::shared_ptr<ITextHelper> helper);

[[nodiscard]] std::string FormatWith(std::string_view format, Platform::FormatArguments arguments);

/// Composite formatting, as Platform::AppendFormat describes it. Any thread may call.
template <class... Arguments>
[[nodiscard]] std::string Format(std::string_view format, const Arguments&... arguments) {
    return FormatWith(format,
                      std::array<Platform::FormatArgument, sizeof...(Arguments)>{arguments...});
}

}  // namespace Utility::Text
}  // namespace QL
