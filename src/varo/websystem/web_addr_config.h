#pragma once

#include <map>
#include <string>

#include "varo/bundle_id.h"

namespace VARO {

/// The account service's environments: development, production and test.
enum class EEnv { LAN, WAN, WAN_TEST };

/// Where the start-up request goes.
class WebAddrConfig final : public PlainSingleton<WebAddrConfig> {
public:
    /// Takes the addresses from the PublishSettings. All packages share them.
    void Start();

    /// Of the publishing component's environment. Empty before the start, and when the bundle id is
    /// that of no package.
    [[nodiscard]] std::string GetWebAddr() const;

private:
    std::map<EEnv, std::string> m_WebAddr;
};

}  // namespace VARO
