/*
 * Sends a tip to the toasts, its two texts joined without a separator.
 */
#include "varo/ui/ui_message.h"

#include "varo/ui/message_tips.h"

namespace VARO {

void UIMessage::ShowToast(const std::string& msg, const std::string& append) {
    MessageTips::QuickMsg(msg + append);
}

}  // namespace VARO
