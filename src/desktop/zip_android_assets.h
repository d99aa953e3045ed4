#pragma once

#include <memory>
#include <string>

#include "platform/services/android_assets.h"

namespace QL::Desktop {

/// Serves "assets/" of a zip as an Android host serves its package's. Throws when the file is no
/// zip.
[[nodiscard]] std::unique_ptr<Platform::IAndroidAssets> MakeZipAndroidAssets(
    const std::string& packagePath);

}  // namespace QL::Desktop
