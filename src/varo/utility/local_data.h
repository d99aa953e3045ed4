#pragma once

#include <string>
#include <string_view>

#include "varo/utility/singleton.h"

namespace VARO {

/// Whom a value belongs to: the device, the account or the game user. While there is no game user
/// the account stands in, and while there is no account the device.
enum class SaveMode { Direct, Openid, Uid };

/// Texts in the platform's preference store (docs/formats.md), which writes a change at the end of
/// the frame that made it.
class LocalData final : public PlainSingleton<LocalData> {
public:
    void SetUid(std::string uid) { m_Uid = std::move(uid); }
    void SetOpenid(std::string openid) { m_Openid = std::move(openid); }

    /// The key in the preference store.
    [[nodiscard]] std::string getKey(std::string_view key, SaveMode mode) const;

    void SetString(std::string_view key, std::string_view value, SaveMode mode) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defValue,
                                        SaveMode mode) const;

    /// Writes the store now, for a value that has to be on the disk before the next step: false
    /// when it could not be, which the store has logged.
    [[nodiscard]] bool Save() const;

private:
    std::string m_Uid;
    std::string m_Openid;
};

}  // namespace VARO
