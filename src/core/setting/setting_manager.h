#pragma once

#include "core/setting/settings.h"
#include "platform/runtime/multicast_delegate.h"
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

/// Raised when a save that the module makes of its own accord fails, since no caller is there to
/// be answered: a host that is told can end its run as a failure. Main thread.
[[nodiscard]] Platform::MulticastDelegate<>& UnaskedSaveFailed();

}  // namespace QL::Setting
