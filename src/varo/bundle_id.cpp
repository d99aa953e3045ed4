#include "varo/bundle_id.h"

#include <algorithm>
#include <array>

#include "platform/runtime/composite_format.h"
#include "platform/scene/application.h"
#include "varo/utility/varo_logger.h"
#include "varo/varo.h"

namespace VARO {
namespace {

namespace Application = Platform::Application;

constexpr std::array<std::string_view, 4> BundleIds = {
    "com.qv.oskaret.windows", "com.qv.mirefen.h5", "com.qv.mirefen.google", "com.qv.mirefen.ios"};

}  // namespace

std::string ToString(CHANNEL_NAME channel) {
    constexpr std::array Names = {"EMPTY",    "OSKARET", "GUEST",   "WEIXIN",
                                  "APPLE_ID", "GOOGLE",  "FACEBOOK"};
    const auto index = static_cast<std::size_t>(channel);
    return index < Names.size() ? Names[index] : std::to_string(static_cast<int>(channel));
}

std::string_view BundleID::Bundle_ID(BUNDLE bundle) {
    return BundleIds.at(static_cast<std::size_t>(bundle));
}

std::string BundleID::UnknownBundleMessage(std::string_view identifier) {
    return Platform::Format(
        "The identifier '{0}' is none of the bundle ids that the publishing tables know: {1}, "
        "{2}, {3} and {4}. A package's identifier must be one of them, for the account service's "
        "addresses, the login channels and the SDK settings are kept by bundle id.",
        identifier, BundleIds[0], BundleIds[1], BundleIds[2], BundleIds[3]);
}

void BundleID::Start() {
    const Application::Environment& environment = Application::GetEnvironment();
    if (environment.platform == Application::RuntimePlatform::WebGLPlayer) {
        m_BundleId = Bundle_ID(BUNDLE::H5);
    } else if (Application::IsEditor()) {
        m_BundleId = Bundle_ID(Varo::Behaviour()->BundleId());
    } else {
        m_BundleId = environment.identifier;
    }
}

std::optional<BUNDLE> BundleID::BundleOf(std::string_view identifier) {
    const auto found = std::ranges::find(BundleIds, identifier);
    if (found == BundleIds.end()) {
        return std::nullopt;
    }
    return static_cast<BUNDLE>(found - BundleIds.begin());
}

std::optional<BUNDLE> BundleID::Bundle() const {
    return BundleOf(m_BundleId);
}

std::optional<int> BundleID::GetLoginChannelID() const {
    return GetLoginChannelID(m_Channel);
}

std::optional<int> BundleID::GetLoginChannelID(CHANNEL_NAME channel) const {
    if (channel == CHANNEL_NAME::EMPTY) {
        VAROLogger::Error("Please login first.");
        return 0;
    }
    const std::optional<BUNDLE> bundle = Bundle();
    for (const ChannelId& row : Login_Channel_ID) {
        if (row.bundle == bundle && row.channel == channel) {
            return row.id;
        }
    }
    VAROLogger::Error(
        Platform::Format("Channel {0} has no id in bundle '{1}'.", channel, m_BundleId));
    return std::nullopt;
}

void BundleID::LocalSet(int channleId) {
    const auto* row = std::ranges::find(Login_Channel_ID, channleId, &ChannelId::id);
    if (row == std::end(Login_Channel_ID)) {
        throw std::invalid_argument(
            Platform::Format("LocalSet not found channleId:{0}", channleId));
    }
    m_Channel = row->channel;
    m_BundleId = Bundle_ID(row->bundle);
}

}  // namespace VARO
