#pragma once

#include <map>
#include <variant>

#include "platform/scene/durable_state.h"
#include "platform/services/preference_store.h"

namespace QL::Desktop {

/// Keeps the preferences in one file (docs/formats.md), which is replaced whole or not at all: by
/// Save, and at the end of each frame in which a value changed. Only its owner may read it,
/// because a guest's account is in there.
class FilePreferenceStore final : public Platform::IPreferenceStore {
public:
    static constexpr std::string_view FileName = "Preferences.dat";

    /// Reads the directory's file. One that cannot be read is logged, and the store starts empty.
    explicit FilePreferenceStore(const std::string& persistentDataPath);

    [[nodiscard]] bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    [[nodiscard]] std::optional<int> GetInt(std::string_view key) const override;
    [[nodiscard]] std::optional<float> GetFloat(std::string_view key) const override;
    [[nodiscard]] std::optional<std::string> GetString(std::string_view key) const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    [[nodiscard]] bool Save() override;

private:
    /// The file stores the index of the alternative.
    using Value = std::variant<int, float, std::string>;

    template <class T>
    [[nodiscard]] std::optional<T> Get(std::string_view key) const;

    void Load();
    void WriteFile() const;
    /// Changes nothing when the key holds that value already.
    template <class T, class Given>
    void Set(std::string_view key, const Given& value);

    std::string m_Path;
    std::map<std::string, Value, std::less<>> m_Values;
    /// A damaged file is saved over, but not one that the disk failed to give: it may be whole.
    bool m_IsFileUnread = true;
    Platform::DurableState m_Durable{"preferences", [this] { WriteFile(); }};
};

}  // namespace QL::Desktop
