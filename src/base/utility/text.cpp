#include "base/utility/text.h"

#include <utility>

#include "platform/runtime/shared_slot.h"
#include "platform/runtime/type_registry.h"

namespace QL {
namespace {

Platform::SharedSlot<ITextHelper> s_TextHelper;

}  // namespace

QL_REGISTER_TYPE(DefaultTextHelper);

std::string DefaultTextHelper::Format(std::string_view format,
                                      Platform::FormatArguments arguments) {
    thread_local std::string s_CachedStringBuilder;

    // Taken out for the call, because an argument's ToString may format too.
    std::string builder = std::exchange(s_CachedStringBuilder, {});
    builder.clear();
    builder.reserve(StringBuilderCapacity);
    Platform::AppendFormat(builder, format, arguments);
    s_CachedStringBuilder = std::move(builder);
    return s_CachedStringBuilder;
}

void Utility::Text::SetTextHelper(std::shared_ptr<ITextHelper> helper) {
    s_TextHelper.Set(std::move(helper));
}

std::string Utility::Text::FormatWith(std::string_view format,
                                      Platform::FormatArguments arguments) {
    if (const auto helper = s_TextHelper.Get()) {
        return helper->Format(format, arguments);
    }
    std::string text;
    Platform::AppendFormat(text, format, arguments);
    return text;
}

}  // namespace QL
