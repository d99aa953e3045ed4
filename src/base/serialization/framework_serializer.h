#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/runtime/stream.h"

namespace QL {

/// The frame of the framework's binary files: three bytes that name the kind of file, a version
/// byte, and a body that the version's callback reads or writes. What a callback throws passes
/// through.
template <class T>
class FrameworkSerializer {
public:
    using Header = std::array<std::uint8_t, 3>;
    using SerializeCallback = std::function<bool(Platform::Stream& stream, const T& data)>;
    using DeserializeCallback = std::function<T(Platform::Stream& stream)>;
    using TryGetValueCallback =
        std::function<std::optional<std::any>(Platform::Stream& stream, std::string_view key)>;

    virtual ~FrameworkSerializer() = default;

    /// A second callback for a version replaces the first.
    void RegisterSerializeCallback(std::uint8_t version, SerializeCallback callback) {
        Register(m_SerializeCallbacks, version, std::move(callback),
                 "Serialize callback is invalid.");
    }

    void RegisterDeserializeCallback(std::uint8_t version, DeserializeCallback callback) {
        Register(m_DeserializeCallbacks, version, std::move(callback),
                 "Deserialize callback is invalid.");
    }

    void RegisterTryGetValueCallback(std::uint8_t version, TryGetValueCallback callback) {
        Register(m_TryGetValueCallbacks, version, std::move(callback),
                 "Try get value callback is invalid.");
    }

    /// In the highest version that has a callback.
    [[nodiscard]] bool Serialize(Platform::Stream& stream, const T& data) const {
        if (m_SerializeCallbacks.empty()) {
            throw FrameworkException("No serialize callback registered.");
        }
        return Serialize(stream, data, m_SerializeCallbacks.rbegin()->first);
    }

    [[nodiscard]] bool Serialize(Platform::Stream& stream, const T& data,
                                 std::uint8_t version) const {
        stream.Write(GetHeader());
        stream.WriteByte(version);
        return Require(m_SerializeCallbacks, version, "Serialize callback '{0}' is not exist.")(
            stream, data);
    }

    [[nodiscard]] T Deserialize(Platform::Stream& stream) const {
        const Header need = GetHeader();
        if (const Header current = ReadHeader(stream); current != need) {
            throw FrameworkException(Utility::Text::Format(
                "Header is invalid, need '{0}{1}{2}', current '{3}{4}{5}'.", char16_t{need[0]},
                char16_t{need[1]}, char16_t{need[2]}, char16_t{current[0]}, char16_t{current[1]},
                char16_t{current[2]}));
        }
        return Require(m_DeserializeCallbacks, ReadFrameByte(stream),
                       "Deserialize callback '{0}' is not exist.")(stream);
    }

    /// Reads only as far as one named value. A bad frame answers nothing instead of throwing.
    [[nodiscard]] std::optional<std::any> TryGetValue(Platform::Stream& stream,
                                                      std::string_view key) const {
        if (ReadHeader(stream) != GetHeader()) {
            return std::nullopt;
        }
        const auto found = m_TryGetValueCallbacks.find(ReadFrameByte(stream));
        return found != m_TryGetValueCallbacks.end() ? found->second(stream, key) : std::nullopt;
    }

    /// The three bytes that name the kind of file.
    [[nodiscard]] virtual Header GetHeader() const = 0;

private:
    template <class Callback>
    using ByVersion = std::map<std::uint8_t, Callback>;

    template <class Callback>
    static void Register(ByVersion<Callback>& callbacks, std::uint8_t version, Callback callback,
                         const char* invalid) {
        if (!callback) {
            throw FrameworkException(invalid);
        }
        callbacks[version] = std::move(callback);
    }

    template <class Callback>
    static const Callback& Require(const ByVersion<Callback>& callbacks, std::uint8_t version,
                                   std::string_view missing) {
        const auto found = callbacks.find(version);
        if (found == callbacks.end()) {
            throw FrameworkException(Utility::Text::Format(missing, version));
        }
        return found->second;
    }

    /// A frame that is cut short reads as 255s, and so fails as a wrong header or version.
    static std::uint8_t ReadFrameByte(Platform::Stream& stream) {
        return stream.TryReadByte().value_or(255);
    }

    static Header ReadHeader(Platform::Stream& stream) {
        return {ReadFrameByte(stream), ReadFrameByte(stream), ReadFrameByte(stream)};
    }

    ByVersion<SerializeCallback> m_SerializeCallbacks;
    ByVersion<DeserializeCallback> m_DeserializeCallbacks;
    ByVersion<TryGetValueCallback> m_TryGetValueCallbacks;
};

}  // namespace QL
