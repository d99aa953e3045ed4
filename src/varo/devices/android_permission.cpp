#include "varo/devices/android_permission.h"

#include "platform/scene/application.h"
#include "platform/services/device.h"
#include "platform/services/service.h"
#include "varo/nativebridge/android_bridge.h"

namespace VARO::AndroidPermission {
namespace {

/// The system has been asked, and the user's answer is still to be looked at.
bool s_Checked = false;
/// The refusals that followed a request.
int s_Count = 0;

std::string_view StoragePermission() {
    constexpr int LastLevelWithOnePermission = 32;
    return AndroidBridge::Instance().getAndroidVersion() > LastLevelWithOnePermission
               ? "android.permission.READ_MEDIA_IMAGES"
               : "android.permission.WRITE_EXTERNAL_STORAGE";
}

}  // namespace

bool HasPermission() {
    return Platform::GetService<Platform::IDevice>().HasPermission(StoragePermission());
}

void CheckPermission(const Callback& callback) {
    if (HasPermission()) {
        CallIfSet(callback);
    } else {
        s_Checked = true;
        Platform::GetService<Platform::IDevice>().RequestPermission(StoragePermission());
    }
}

void RequestPermission(const Callback& showPermissionInfo, const Callback& showSettingInfo,
                       const Callback& callback) {
    if (!std::exchange(s_Checked, false)) {
        return;
    }
    if (HasPermission()) {
        CallIfSet(callback);
    } else if (++s_Count == 1) {
        CallIfSet(showPermissionInfo);
    } else if (s_Count == 2) {
        CallIfSet(showSettingInfo);
    } else {
        Platform::Application::Quitting().Add(&ShowSettings);
        Platform::Application::Quit();
    }
}

void ShowSettings() {
    AndroidBridge::Instance().gotoSettings();
}

}  // namespace VARO::AndroidPermission
