#pragma once

namespace QL::Testing {

/// A loopback port that nothing listens on now. Throws std::runtime_error when there is none.
[[nodiscard]] int FreePort();

}  // namespace QL::Testing
