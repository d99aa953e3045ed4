/*
 * Supplies the body of each settings call for a class that only has to say, through Target, where
 * the calls go. Calls that carry a name pass through TargetFor, which finds the target and refuses
 * an empty name; the others go to Target directly. The overrides are final, so a derived class
 * can't slip past the check. Target is asked again on each call, so a derived class may change its
 * answer between calls.
 */
#pragma once

#include "base/framework_exception.h"
#include "core/setting/settings.h"

namespace QL::Setting {

/// Implements the settings of `Interface` by handing every call on, once its name is checked.
template <std::derived_from<ISettings> Interface>
class SettingForwarder : public Interface {
public:
    using Interface::GetString;

    [[nodiscard]] int Count() const final { return Target().Count(); }

    [[nodiscard]] std::optional<std::vector<std::string>> GetAllSettingNames() const final {
        return Target().GetAllSettingNames();
    }

    bool Load() final { return Target().Load(); }
    bool Save() final { return Target().Save(); }
    void RemoveAllSettings() final { Target().RemoveAllSettings(); }

    [[nodiscard]] bool HasSetting(std::string_view settingName) const final {
        return TargetFor(settingName).HasSetting(settingName);
    }

    bool RemoveSetting(std::string_view settingName) final {
        return TargetFor(settingName).RemoveSetting(settingName);
    }

    // C++ takes default arguments from the static type of the object, so those here must stay
    // equal to those in ISettings, or the same call would answer differently through the two
    // types.
    [[nodiscard]] bool GetBool(std::string_view settingName,
                               bool defaultValue = false) const final {
        return TargetFor(settingName).GetBool(settingName, defaultValue);
    }

    [[nodiscard]] int GetInt(std::string_view settingName, int defaultValue = 0) const final {
        return TargetFor(settingName).GetInt(settingName, defaultValue);
    }

    [[nodiscard]] float GetFloat(std::string_view settingName, float defaultValue = 0) const final {
        return TargetFor(settingName).GetFloat(settingName, defaultValue);
    }

    [[nodiscard]] std::optional<std::string> GetString(std::string_view settingName) const final {
        return TargetFor(settingName).GetString(settingName);
    }

    void SetBool(std::string_view settingName, bool value) final {
        TargetFor(settingName).SetBool(settingName, value);
    }

    void SetInt(std::string_view settingName, int value) final {
        TargetFor(settingName).SetInt(settingName, value);
    }

    void SetFloat(std::string_view settingName, float value) final {
        TargetFor(settingName).SetFloat(settingName, value);
    }

    void SetString(std::string_view settingName, std::string_view value) final {
        TargetFor(settingName).SetString(settingName, value);
    }

private:
    /// Throws when there is none.
    [[nodiscard]] virtual ISettings& Target() const = 0;

    // Returns the target only for a usable name, so callers can chain the real call onto the
    // result.
    [[nodiscard]] ISettings& TargetFor(std::string_view settingName) const {
        // Fetched before the name is looked at, so a missing target is reported ahead of an empty
        // name.
        ISettings& target = Target();
        if (settingName.empty()) {
            throw FrameworkException("Setting name is invalid.");
        }
        return target;
    }
};

}  // namespace QL::Setting
