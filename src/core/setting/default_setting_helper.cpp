#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/utility/path.h"
#include "core/setting/default_setting.h"
#include "core/setting/setting_manager.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/memory_stream.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/durable_state.h"

namespace QL::Setting {
namespace {

constexpr std::string_view SettingFileName = "PlayerSetting.dat";

std::string SettingFilePath() {
    const std::filesystem::path directory =
        Platform::Application::GetEnvironment().persistentDataPath;
    return Utility::Path::GetRegularPath((directory / SettingFileName).string());
}

/// A number that is too close to 0 for `Number` reads as the nearest that it has, 0 at the last,
/// as the platform's own parse does; one that is too large stays out of range.
template <class Number>
std::optional<Number> NearZero(std::string_view text) {
    long double wide = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (error == std::errc()) {
        return std::fabs(wide) < 1 ? std::optional(static_cast<Number>(wide)) : std::nullopt;
    }
    // Beyond even the widest type; what tells small from large then is the exponent's sign.
    const bool isSmall =
        text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
    return isSmall ? std::optional(text.starts_with('-') ? -Number() : Number()) : std::nullopt;
}

/// Also takes the decimal comma and the sign "+", which files written under other locales hold.
template <class Number>
Number ParseNumber(std::string_view settingName, std::string text) {
    constexpr const char* Blanks = " \t\r\n";
    text.erase(text.find_last_not_of(Blanks) + 1);
    text.erase(0, text.find_first_not_of(Blanks));
    text.erase(0, text.starts_with('+') && !text.starts_with("+-") ? 1 : 0);
    std::ranges::replace(text, ',', '.');

    Number number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // A number out of range is still read to its end, so text after it is told apart first.
    if (error == std::errc::invalid_argument || end != text.data() + text.size()) {
        throw std::invalid_argument(
            Platform::Format("Setting '{0}' is no such number.", settingName));
    }
    if (error == std::errc::result_out_of_range) {
        if constexpr (std::is_floating_point_v<Number>) {
            if (const std::optional<Number> small = NearZero<Number>(text)) {
                return *small;
            }
        }
        throw std::out_of_range(Platform::Format("Setting '{0}' is out of range.", settingName));
    }
    return number;
}

}  // namespace

/// Keeps the settings as texts in memory, and in one file in the persistent data directory, which
/// is replaced whole by Save and at the end of each frame in which a value changed.
class DefaultSettingHelper final : public SettingHelperBase {
public:
    [[nodiscard]] int Count() const override { return static_cast<int>(m_Settings.size()); }

    [[nodiscard]] std::optional<std::vector<std::string>> GetAllSettingNames() const override {
        std::vector<std::string> names;
        for (const auto& [name, value] : m_Settings) {
            names.push_back(name);
        }
        return names;
    }

    bool Load() override try {
        m_IsFileUnread = true;
        const std::optional<Bytes> file = Platform::ReadFile(m_FilePath);
        m_IsFileUnread = false;
        if (file) {
            Platform::ViewStream stream(*file);
            m_Settings = m_Serializer.Deserialize(stream);
        }
        return true;
    } catch (const std::exception& error) {
        Platform::Console::Warning(
            Platform::Format("The settings in '{0}' can not be read: {1}", m_FilePath, error));
        return false;
    }

    bool Save() override { return m_Durable.Write(); }

    [[nodiscard]] bool HasSetting(std::string_view settingName) const override {
        return m_Settings.contains(settingName);
    }

    bool RemoveSetting(std::string_view settingName) override {
        const bool wasThere = m_Settings.erase(std::string(settingName)) > 0;
        if (wasThere) {
            m_Durable.MarkChanged();
        }
        return wasThere;
    }

    void RemoveAllSettings() override {
        if (!m_Settings.empty()) {
            m_Settings.clear();
            m_Durable.MarkChanged();
        }
    }

    [[nodiscard]] bool GetBool(std::string_view settingName, bool defaultValue) const override {
        return GetInt(settingName, defaultValue ? 1 : 0) != 0;
    }

    [[nodiscard]] int GetInt(std::string_view settingName, int defaultValue) const override {
        return GetNumber(settingName, defaultValue);
    }

    [[nodiscard]] float GetFloat(std::string_view settingName, float defaultValue) const override {
        return GetNumber(settingName, defaultValue);
    }

    [[nodiscard]] std::optional<std::string> GetString(
        std::string_view settingName) const override {
        const auto found = m_Settings.find(settingName);
        return found != m_Settings.end() ? std::optional(found->second) : std::nullopt;
    }

    void SetBool(std::string_view settingName, bool value) override {
        SetInt(settingName, value ? 1 : 0);
    }

    void SetInt(std::string_view settingName, int value) override {
        SetString(settingName, Platform::ToText(value));
    }

    void SetFloat(std::string_view settingName, float value) override {
        SetString(settingName, Platform::ToText(value));
    }

    void SetString(std::string_view settingName, std::string_view value) override {
        const auto found = m_Settings.find(settingName);
        if (found == m_Settings.end() || found->second != value) {
            m_Settings.insert_or_assign(std::string(settingName), std::string(value));
            m_Durable.MarkChanged();
        }
    }

private:
    void WriteFile() const {
        if (m_IsFileUnread) {
            throw std::runtime_error(
                Platform::Format("'{0}' could not be read, and may yet be whole", m_FilePath));
        }
        Platform::MemoryStream stream;
        if (!m_Serializer.Serialize(stream, m_Settings)) {
            throw std::runtime_error("They have no stored form.");
        }
        Platform::ReplaceFile(m_FilePath, stream.Contents());
    }

    template <class Number>
    [[nodiscard]] Number GetNumber(std::string_view settingName, Number defaultValue) const {
        const std::optional<std::string> text = GetString(settingName);
        return text ? ParseNumber<Number>(settingName, *text) : defaultValue;
    }

    std::string m_FilePath = SettingFilePath();
    DefaultSetting m_Settings;
    DefaultSettingSerializer m_Serializer;
    /// A damaged file is saved over, but not one that the disk failed to give: it may be whole.
    bool m_IsFileUnread = false;
    Platform::DurableState m_Durable{"settings", [this] { WriteFile(); }};
};

QL_REGISTER_TYPE(DefaultSettingHelper);

}  // namespace QL::Setting
