#include "core/setting/settings.h"

#include "base/utility/json.h"

namespace QL::Setting {

std::string ISettings::GetString(std::string_view settingName,
                                 std::string_view defaultValue) const {
    return GetString(settingName).value_or(std::string(defaultValue));
}

std::any ISettings::GetObject(const Platform::Type& objectType,
                              std::string_view settingName) const {
    return Utility::Json::ToObject(objectType, GetString(settingName, ""));
}

std::any ISettings::GetObject(const Platform::Type& objectType, std::string_view settingName,
                              std::any defaultObj) const {
    const std::optional<std::string> json = GetString(settingName);
    return json ? Utility::Json::ToObject(objectType, *json) : std::move(defaultObj);
}

void ISettings::SetObject(std::string_view settingName, Platform::ObjectRef obj) {
    // Asked first, so that a bad name is reported ahead of an object that has no JSON form.
    static_cast<void>(HasSetting(settingName));
    SetString(settingName, Utility::Json::ToJson(obj));
}

}  // namespace QL::Setting
