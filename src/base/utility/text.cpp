#include "base/utility/text.h"

#include <utility>

#include "platform/runtime/shared_slot.h"
#include "platform/runtime/type_registry.h"

namespace QL {
namespace {

Platform::SharedSlot<ITextHelper> s_TextHelper;

// The destructors of statics run after those of the main thread's own variables, and may format.
thread_local bool s_IsBuilderGone = false;

struct StringBuilder {
    ~StringBuilder() { s_IsBuilderGone = true; }

    std::string text;
};

}  // namespace

QL_REGISTER_TYPE(DefaultTextHelper);

std::string DefaultTextHelper::Format(std::string_view format,
                                      Platform::FormatArguments arguments) {
    thread_local StringBuilder s_CachedStringBuilder;

    // Taken out for the call, because an argument's ToString may format too.
    std::string builder = s_IsBuilderGone ? "" : std::exchange(s_CachedStringBuilder.text, {});
    builder.clear();
    builder.reserve(StringBuilderCapacity);
    Platform::AppendFormat(builder, format, arguments);
    std::string result = builder;
    if (!s_IsBuilderGone) {
        s_CachedStringBuilder.text = std::move(builder);
    }
    return result;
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
