#pragma once

#include "varo/ui/panel_loader.h"

// The launch's three prompts. Each goes under the "Canvas" of the object "LaunchView", or else to
// the scene's top level, and binds its buttons before its first frame (docs/formats.md).
namespace VARO {

/// Explains why the storage permission is needed. Its button calls back and closes it.
class AndroidPermissionInfo final : public Platform::Component {
public:
    static void Show(const PanelLoader& pannelAssetLoader, Callback callback = {});

    Callback OnGetDelegate;

private:
    void OnStart() override;
};

/// Follows the second refusal. One button calls back and closes it, the other quits.
class GotoSettingsInfo final : public Platform::Component {
public:
    static void Show(const PanelLoader& pannelAssetLoader, Callback callback = {});

    Callback OnGetDelegate;

private:
    void OnStart() override;
};

/// One button has the caller clear its local data and then restarts the game, the other closes it.
class RepairPanel final : public Platform::Component {
public:
    static void Show(const PanelLoader& pannelAssetLoader, Callback callback = {});

    Callback ClearLocalDelegate;

private:
    void OnStart() override;
};

}  // namespace VARO
