#include "core/setting/default_setting.h"

#include <utility>

#include "base/serialization/binary_extension.h"

namespace QL::Setting {
namespace {

using Platform::Stream;

/// A count or a length, of things that take at least a byte each.
std::size_t ReadSize(Stream& stream) {
    // As 64 bits, so that a size beyond 32 does not wrap around to a small one.
    const std::uint64_t size = BinaryExtension::Read7BitEncodedUInt64(stream);
    if (std::cmp_greater(size, stream.Remaining())) {
        throw Platform::EndOfStreamError();
    }
    return static_cast<std::size_t>(size);
}

void WriteSize(Stream& stream, std::size_t size) {
    BinaryExtension::Write7BitEncodedUInt64(stream, size);
}

std::string ReadString(Stream& stream) {
    std::string text(ReadSize(stream), '\0');
    stream.ReadExactly({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
    return text;
}

void WriteString(Stream& stream, std::string_view text) {
    WriteSize(stream, text.size());
    stream.Write(AsBytes(text));
}

DefaultSetting ReadBody(Stream& stream) {
    DefaultSetting settings;
    for (std::size_t count = ReadSize(stream); count > 0; --count) {
        const auto [entry, isNew] = settings.try_emplace(ReadString(stream));
        if (!isNew) {
            throw FrameworkException(
                Utility::Text::Format("Setting '{0}' is stored twice.", entry->first));
        }
        entry->second = ReadString(stream);
    }
    return settings;
}

bool WriteBody(Stream& stream, const DefaultSetting& settings) {
    WriteSize(stream, settings.size());
    for (const auto& [name, value] : settings) {
        WriteString(stream, name);
        WriteString(stream, value);
    }
    return true;
}

}  // namespace

DefaultSettingSerializer::DefaultSettingSerializer() {
    RegisterSerializeCallback(0, WriteBody);
    RegisterDeserializeCallback(0, ReadBody);
}

}  // namespace QL::Setting
