#pragma once

namespace QL::Desktop {

/// Installs what stands in for the five SDKs, which exist for phones only. None claims anything:
/// analytics events and support requests go to the log, no ad is ever ready, and a social login
/// reports an error.
void InstallAbsentSdks();

}  // namespace QL::Desktop
