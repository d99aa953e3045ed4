#pragma once

#include <memory>

#include "platform/services/archive.h"

namespace QL::Desktop {

/// Archives are zip files.
[[nodiscard]] std::unique_ptr<Platform::IArchiveService> MakeZipArchiveService();

}  // namespace QL::Desktop
