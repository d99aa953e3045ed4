/*
 * Keeps texts in the platform's preferences under keys that can belong to one user. Reads and
 * writes share getKey, so a value is found again only with a mode and ids that lead to the same
 * key.
 */
#include "varo/utility/local_data.h"

#include "platform/services/preference_store.h"
#include "platform/services/service.h"
#include "varo/utility/base64.h"

namespace VARO {

std::string LocalData::getKey(std::string_view key, SaveMode mode) const {
    std::string prefix;
    // Uid mode falls back to m_Openid, and then to the bare key. With m_Uid "7", "volume" becomes
    // "7_volume" before encoding.
    if (mode == SaveMode::Uid && !m_Uid.empty()) {
        prefix = m_Uid + "_";
    } else if (mode != SaveMode::Direct && !m_Openid.empty()) {
        prefix = m_Openid + "_";
    }
    return Base64::Encode(prefix.append(key));
}

void LocalData::SetString(std::string_view key, std::string_view value, SaveMode mode) const {
    Platform::GetService<Platform::IPreferenceStore>().SetString(getKey(key, mode), value);
}

std::string LocalData::GetString(std::string_view key, std::string_view defValue,
                                 SaveMode mode) const {
    const auto& store = Platform::GetService<Platform::IPreferenceStore>();
    // The default stands in only for a missing value; a stored empty text is returned as it is.
    return store.GetString(getKey(key, mode)).value_or(std::string(defValue));
}

bool LocalData::Save() const {
    return Platform::GetService<Platform::IPreferenceStore>().Save();
}

}  // namespace VARO
