#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "varo/utility/singleton.h"

namespace VARO {

/// The packages in which the game is distributed.
enum class BUNDLE { WINDOWS, H5, GOOGLE, IOS };

/// The ways to log in. EMPTY: nobody is logged in.
enum class CHANNEL_NAME { EMPTY, OSKARET, GUEST, WEIXIN, APPLE_ID, GOOGLE, FACEBOOK };

/// The host and the analytics services know a channel by this name.
[[nodiscard]] std::string ToString(CHANNEL_NAME channel);

/// Which package this build is, and through which channel the player has logged in.
class BundleID final : public PlainSingleton<BundleID> {
public:
    struct ChannelId {
        BUNDLE bundle;
        CHANNEL_NAME channel;
        int id;
    };

    /// The account service's number for each channel that a package offers, package by package in
    /// the order in which LocalSet looks.
    static constexpr ChannelId Login_Channel_ID[] = {
        {BUNDLE::WINDOWS, CHANNEL_NAME::GOOGLE, 900101},
        {BUNDLE::WINDOWS, CHANNEL_NAME::FACEBOOK, 900102},
        {BUNDLE::WINDOWS, CHANNEL_NAME::APPLE_ID, 900103},
        {BUNDLE::WINDOWS, CHANNEL_NAME::OSKARET, 101},
        {BUNDLE::WINDOWS, CHANNEL_NAME::GUEST, 101},
        {BUNDLE::H5, CHANNEL_NAME::OSKARET, 900104},
        {BUNDLE::H5, CHANNEL_NAME::GUEST, 900104},
        {BUNDLE::GOOGLE, CHANNEL_NAME::GOOGLE, 900101},
        {BUNDLE::GOOGLE, CHANNEL_NAME::FACEBOOK, 900102},
        {BUNDLE::GOOGLE, CHANNEL_NAME::APPLE_ID, 900103},
        {BUNDLE::GOOGLE, CHANNEL_NAME::OSKARET, 900104},
        {BUNDLE::GOOGLE, CHANNEL_NAME::GUEST, 900104},
        {BUNDLE::IOS, CHANNEL_NAME::GOOGLE, 900101},
        {BUNDLE::IOS, CHANNEL_NAME::FACEBOOK, 900102},
        {BUNDLE::IOS, CHANNEL_NAME::APPLE_ID, 900103},
        {BUNDLE::IOS, CHANNEL_NAME::OSKARET, 900104},
        {BUNDLE::IOS, CHANNEL_NAME::GUEST, 900104},
    };

    /// The package's bundle id.
    [[nodiscard]] static std::string_view Bundle_ID(BUNDLE bundle);

    /// The package whose bundle id this is, if any.
    [[nodiscard]] static std::optional<BUNDLE> BundleOf(std::string_view identifier);

    /// Why a package with this identifier reaches no service: the tables know the bundle ids of
    /// the four packages alone. The packer refuses such a package in the same words.
    [[nodiscard]] static std::string UnknownBundleMessage(std::string_view identifier);

    /// Chooses the bundle id: that of an H5 build, in the editor the publishing component's, and
    /// otherwise the application's identifier.
    void Start();

    /// Empty before Start.
    [[nodiscard]] const std::string& bundleId() const { return m_BundleId; }

    /// Nothing when the bundle id is that of no package.
    [[nodiscard]] std::optional<BUNDLE> Bundle() const;

    [[nodiscard]] CHANNEL_NAME LoginChannel() const { return m_Channel; }
    void SetLoginChannel(CHANNEL_NAME channel) { m_Channel = channel; }
    [[nodiscard]] bool IsGuestAccount() const { return m_Channel == CHANNEL_NAME::GUEST; }

    /// The account service's number for the channel. Both log an error for EMPTY, which gives 0,
    /// and for a channel that this package does not offer, which gives nothing.
    [[nodiscard]] std::optional<int> GetLoginChannelID() const;
    [[nodiscard]] std::optional<int> GetLoginChannelID(CHANNEL_NAME channel) const;

    /// Becomes the first package and channel with that number. Throws std::invalid_argument when
    /// there is none.
    void LocalSet(int channleId);

private:
    std::string m_BundleId;
    CHANNEL_NAME m_Channel = CHANNEL_NAME::EMPTY;
};

}  // namespace VARO
