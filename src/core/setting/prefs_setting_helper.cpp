/*
 * Passes reads, writes and removals of settings straight to the platform's preference store and
 * keeps no values of its own. The store is looked up anew on each call, so the service must be
 * there before the first access. Absent values come back as empty optionals, which the number and
 * boolean getters replace with the caller's default.
 */
#include "core/setting/setting_manager.h"
#include "platform/runtime/type_registry.h"
#include "platform/services/preference_store.h"
#include "platform/services/service.h"

namespace QL::Setting {

/// Keeps the settings in the platform's preference store, which can neither count nor list them.
class PrefsSettingHelper final : public SettingHelperBase {
public:
    [[nodiscard]] int Count() const override { return -1; }

    // An empty vector would claim that there are no settings, while nullopt says that their names
    // are unknown.
    [[nodiscard]] std::optional<std::vector<std::string>> GetAllSettingNames() const override {
        return std::nullopt;
    }

    // Nothing has to be read ahead, because each getter asks the store itself.
    bool Load() override { return true; }
    bool Save() override { return Store().Save(); }

    [[nodiscard]] bool HasSetting(std::string_view settingName) const override {
        return Store().HasKey(settingName);
    }

    bool RemoveSetting(std::string_view settingName) override {
        // Asked before the deletion, since afterwards the key is gone and the answer is lost.
        const bool wasThere = HasSetting(settingName);
        Store().DeleteKey(settingName);
        return wasThere;
    }

    void RemoveAllSettings() override { Store().DeleteAll(); }

    [[nodiscard]] bool GetBool(std::string_view settingName, bool defaultValue) const override {
        // Booleans are kept as integers: 0 reads as false and anything else, such as 2, as true.
        // An absent name with a default of true gives 1, hence true.
        return Store().GetInt(settingName).value_or(defaultValue ? 1 : 0) != 0;
    }

    [[nodiscard]] int GetInt(std::string_view settingName, int defaultValue) const override {
        return Store().GetInt(settingName).value_or(defaultValue);
    }

    [[nodiscard]] float GetFloat(std::string_view settingName, float defaultValue) const override {
        return Store().GetFloat(settingName).value_or(defaultValue);
    }

    [[nodiscard]] std::optional<std::string> GetString(
        std::string_view settingName) const override {
        return Store().GetString(settingName);
    }

    void SetBool(std::string_view settingName, bool value) override {
        Store().SetInt(settingName, value ? 1 : 0);
    }

    void SetInt(std::string_view settingName, int value) override {
        Store().SetInt(settingName, value);
    }

    void SetFloat(std::string_view settingName, float value) override {
        Store().SetFloat(settingName, value);
    }

    void SetString(std::string_view settingName, std::string_view value) override {
        Store().SetString(settingName, value);
    }

private:
    static Platform::IPreferenceStore& Store() {
        return Platform::GetService<Platform::IPreferenceStore>();
    }
};

QL_REGISTER_TYPE(PrefsSettingHelper);

}  // namespace QL::Setting
