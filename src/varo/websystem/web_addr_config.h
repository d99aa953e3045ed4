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
    using Addresses = std::map<EEnv, std::string>;

    /// Takes the addresses from the PublishSettings. All packages share them.
    void Start();

    /// Each environment's scheme and host. Empty before the start.
    [[nodiscard]] const Addresses& WebAddr() const { return m_WebAddr; }

    /// The addresses of each package, by bundle id. Empty before the start.
    [[nodiscard]] const std::map<std::string, Addresses, std::less<>>& Bundle_Web() const {
        return m_BundleWeb;
    }

    /// This package's, of the publishing component's environment. Empty before the start, and
    /// when the bundle id is that of no package.
    [[nodiscard]] std::string GetWebAddr() const;

private:
    Addresses m_WebAddr;
    std::map<std::string, Addresses, std::less<>> m_BundleWeb;
};

}  // namespace VARO
