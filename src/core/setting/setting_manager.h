#pragma once

#include "core/setting/settings.h"
#include "platform/scene/component.h"

namespace QL::Setting {

/// Where the settings are really kept.
class ISettingHelper : public ISettings {};

/// Helpers are components, so that the launch scene can choose and configure one.
class SettingHelperBase : public Platform::Component, public ISettingHelper {};

/// The settings module. It throws FrameworkException for an empty name and while it has no helper.
/// It saves when it shuts down, or when its helper is destroyed or replaced before that.
class ISettingManager : public ISettings {
public:
    virtual void SetSettingHelper(Platform::Handle<ISettingHelper> settingHelper) = 0;
};

}  // namespace QL::Setting
