#pragma once

#include "varo/callback.h"

/// Obtains the user's permission to use the device's storage.
namespace VARO::AndroidPermission {

[[nodiscard]] bool HasPermission();

/// Calls back at once when the permission is there, and otherwise has the system ask the user.
void CheckPermission(const Callback& callback);

/// Looks at the user's answer; to be called whenever the application regains the focus. It does
/// nothing unless CheckPermission has asked. A grant calls `callback`, the first refusal
/// `showPermissionInfo` and the second `showSettingInfo`. The third quits into the system's
/// settings.
void RequestPermission(const Callback& showPermissionInfo, const Callback& showSettingInfo,
                       const Callback& callback);

void ShowSettings();

}  // namespace VARO::AndroidPermission
