#pragma once

#include <stop_token>

#include "platform/async/task.h"

namespace QL::Platform {

/// Ends once frames of that many seconds have begun. It counts real time, and so runs in a pause.
Task<> Delay(float realSeconds, std::stop_token stop = {});

}  // namespace QL::Platform
