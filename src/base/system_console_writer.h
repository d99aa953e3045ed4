#pragma once

#include "base/utility/converter.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"

namespace QL {

/// Makes one coloured entry in the log console of every text or object written to it.
class SystemConsoleWriter {
public:
    [[nodiscard]] QL::Encoding Encoding() const { return QL::Encoding::Utf8; }

    void Write(const Platform::FormatArgument& value) const {
        Platform::Console::Log(Platform::Format("<color=#00AADD>{0}</color>", value));
    }

    /// An entry is a line already.
    void WriteLine(const Platform::FormatArgument& value) const { Write(value); }

    /// A single character is not worth an entry.
    template <std::same_as<char> Character>
    void Write(Character /*value*/) const {}
};

}  // namespace QL
