#include "desktop/device.h"

#include <array>
#include <fstream>

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/utsname.h>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/runtime/digest.h"
#include "platform/runtime/scope_exit.h"
#include "platform/scene/application.h"

namespace QL::Desktop {
namespace {

using namespace Platform;

std::string FirstLineOf(const char* path, const char* otherwise) {
    std::string line;
    std::getline(std::ifstream(path), line);
    return line.empty() ? otherwise : line;
}

/// The machine's id is not to leave the machine, and two applications are not to share one.
std::string UniqueIdentifier(const char* hostName) {
    const std::string seed =
        Application::GetEnvironment().identifier + FirstLineOf("/etc/machine-id", hostName);
    return ToHex(Digest(DigestKind::Sha1, AsBytes(seed)));
}

class Device final : public IDevice {
public:
    [[nodiscard]] DeviceFacts Facts() const override {
        utsname system = {};
        ::uname(&system);
        return {.name = system.nodename,
                .model = FirstLineOf("/sys/class/dmi/id/product_name", system.machine),
                .type = "Desktop",
                .operatingSystem = Format("{0} {1}", system.sysname, system.release),
                .uniqueIdentifier = UniqueIdentifier(system.nodename)};
    }

    [[nodiscard]] NetworkReachability Reachability() const override {
        return Addresses().empty() ? NetworkReachability::None : NetworkReachability::LocalArea;
    }

    // From the interfaces, because looking up the host name could stall the frame.
    [[nodiscard]] std::vector<std::string> Addresses() const override {
        ifaddrs* first = nullptr;
        if (::getifaddrs(&first) != 0) {
            return {};
        }
        const ScopeExit release([&] { ::freeifaddrs(first); });

        std::vector<std::string> addresses;
        for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || (entry->ifa_flags & (IFF_UP | IFF_LOOPBACK)) != IFF_UP) {
                continue;
            }
            const socklen_t size =
                entry->ifa_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
            std::array<char, NI_MAXHOST> text = {};
            if (::getnameinfo(entry->ifa_addr, size, text.data(), text.size(), nullptr, 0,
                              NI_NUMERICHOST) == 0) {
                addresses.emplace_back(text.data());
            }
        }
        return addresses;
    }

    void RequestAdvertisingId(AdvertisingIdCallback /*callback*/) override {}

    [[nodiscard]] bool HasPermission(std::string_view /*permission*/) const override {
        return true;
    }

    void RequestPermission(std::string_view /*permission*/) override {}

    void OpenUrl(const std::string& url) override { Console::Log("To be opened: " + url); }
};

}  // namespace

std::unique_ptr<IDevice> MakeDevice() {
    return std::make_unique<Device>();
}

}  // namespace QL::Desktop
