#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace QL::Platform {

/// Small values that outlive the application. A key holds one value, and reads as absent through
/// the getters of the other two kinds. A change reaches the disk by atomic replacement at the end
/// of the frame that made it (a DurableState does that), or at Save; a set of the value that is
/// held already changes nothing.
class IPreferenceStore {
public:
    virtual ~IPreferenceStore() = default;

    [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    [[nodiscard]] virtual std::optional<int> GetInt(std::string_view key) const = 0;
    [[nodiscard]] virtual std::optional<float> GetFloat(std::string_view key) const = 0;
    [[nodiscard]] virtual std::optional<std::string> GetString(std::string_view key) const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    /// Writes the values now. False when they could not be written; those saved before are then
    /// still whole, and the frame loop tries again.
    [[nodiscard]] virtual bool Save() = 0;
};

}  // namespace QL::Platform
