#pragma once

#include <memory>

#include "platform/services/web_view.h"

namespace QL::Desktop {

/// There is no browser here: a view shows its page's address, as the text of a child "Address".
[[nodiscard]] std::unique_ptr<Platform::IWebViewService> MakeWebViewService();

}  // namespace QL::Desktop
