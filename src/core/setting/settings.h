#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/type.h"

namespace QL::Setting {

/// Named values that outlive the application: what the settings module, its helpers and its
/// component all offer. The helpers here write a change at the end of the frame that made it, and
/// at Save; a set of the value that is held already changes nothing. Main thread only.
class ISettings {
public:
    virtual ~ISettings() = default;

    /// -1, and no list, where the store cannot tell.
    [[nodiscard]] virtual int Count() const = 0;
    [[nodiscard]] virtual std::optional<std::vector<std::string>> GetAllSettingNames() const = 0;

    /// A failed Load leaves the values as they were, and a failed Save what was saved before.
    virtual bool Load() = 0;
    virtual bool Save() = 0;

    [[nodiscard]] virtual bool HasSetting(std::string_view settingName) const = 0;
    virtual bool RemoveSetting(std::string_view settingName) = 0;
    virtual void RemoveAllSettings() = 0;

    /// A stored text that is no such number throws std::invalid_argument or std::out_of_range.
    [[nodiscard]] virtual bool GetBool(std::string_view settingName,
                                       bool defaultValue = false) const = 0;
    [[nodiscard]] virtual int GetInt(std::string_view settingName, int defaultValue = 0) const = 0;
    [[nodiscard]] virtual float GetFloat(std::string_view settingName,
                                         float defaultValue = 0) const = 0;
    [[nodiscard]] virtual std::optional<std::string> GetString(
        std::string_view settingName) const = 0;

    virtual void SetBool(std::string_view settingName, bool value) = 0;
    virtual void SetInt(std::string_view settingName, int value) = 0;
    virtual void SetFloat(std::string_view settingName, float value) = 0;
    virtual void SetString(std::string_view settingName, std::string_view value) = 0;

    [[nodiscard]] std::string GetString(std::string_view settingName,
                                        std::string_view defaultValue) const;

    /// Objects are stored as texts, through Utility::Json, whose errors pass through. Without a
    /// default an absent name is such an error.
    [[nodiscard]] std::any GetObject(const Platform::Type& objectType,
                                     std::string_view settingName) const;
    [[nodiscard]] std::any GetObject(const Platform::Type& objectType, std::string_view settingName,
                                     std::any defaultObj) const;
    void SetObject(std::string_view settingName, Platform::ObjectRef obj);

    template <class T>
    [[nodiscard]] T GetObject(std::string_view settingName) const {
        return std::any_cast<T>(GetObject(Platform::TypeOf<T>(), settingName));
    }

    template <class T>
    [[nodiscard]] T GetObject(std::string_view settingName, T defaultObj) const {
        return std::any_cast<T>(
            GetObject(Platform::TypeOf<T>(), settingName, std::move(defaultObj)));
    }

    template <class T>
    void SetObject(std::string_view settingName, const T& obj) {
        SetObject(settingName, Platform::ObjectRef::To(obj));
    }
};

}  // namespace QL::Setting
