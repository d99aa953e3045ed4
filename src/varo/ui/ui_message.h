#pragma once

#include <string>

#include "varo/utility/singleton.h"

namespace VARO {

/// The way of the layer's tips to the user. They are toasts until the game takes them over.
class UIMessage final : public PlainSingleton<UIMessage> {
public:
    /// `msg` may be the account service's own text, and so belongs in no log.
    using ShowTipsCallback = std::function<void(const std::string& msg, const std::string& append)>;

    void ShowTips(const std::string& msg, const std::string& append) const {
        CallIfSet(m_ShowTipsCallback, msg, append);
    }

    /// An empty one switches the tips off.
    void SetShowTipsCallback(ShowTipsCallback callback) {
        m_ShowTipsCallback = std::move(callback);
    }

private:
    static void ShowToast(const std::string& msg, const std::string& append);

    ShowTipsCallback m_ShowTipsCallback = ShowToast;
};

}  // namespace VARO
