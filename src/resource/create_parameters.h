#pragma once

#include <functional>
#include <stop_token>

namespace QL::Resource {

/// What the resource component hands its module. Times are seconds.
struct CreateParameters {
    /// How many assets load at once. Three times as many archives open at once, and at least ten.
    int ConcurrentLoadCount = 0;

    // For "Asset Pool" and "Resource Pool", which keep loaded assets and open archives.
    int AssetCapacity = 0;
    int AssetPriority = 0;
    int ResourceCapacity = 0;
    int ResourcePriority = 0;
    float AssetExpireTime = 0;
    float ResourceExpireTime = 0;
    float AssetAutoReleaseInterval = 0;
    float ResourceAutoReleaseInterval = 0;

    /// Carried for the game's code: unreferenced assets are unloaded only on request.
    float UnloadUnusedInterval = 0;

    /// Starts the application again, as the repair does, so that the patch fetches a file that
    /// was found damaged after this launch's patch. Without it, the next start fetches the file.
    std::function<void()> Relaunch;

    /// Its stop ends every load without a callback.
    std::stop_token CancellationToken;
};

}  // namespace QL::Resource
