/*
 * Answers questions about the device and the application by asking the platform layer on each
 * call; only the advertising id is kept in memory. That id arrives through a callback, so
 * GetDeviceIDFA can answer with the file-backed UUID before it comes and with the advertising id
 * afterwards. Model and operating system texts go through StringFilter and, unless the original is
 * wanted, through Base64.
 */
#include "varo/devices/device_manager.h"

#include <algorithm>
#include <system_error>

#include "platform/runtime/clock.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/scene/application.h"
#include "platform/services/device.h"
#include "platform/services/service.h"
#include "varo/sdk/sdk_manager.h"
#include "varo/utility/base64.h"
#include "varo/utility/digests.h"
#include "varo/utility/varo_logger.h"

namespace VARO {
namespace {

using namespace Platform;

IDevice& Device() {
    return GetService<IDevice>();
}

// The filter runs before the encoding, so the Base64 form decodes to the filtered text.
// `useOriginal` skips the encoding alone, not the filter.
std::string Report(std::string fact, bool useOriginal) {
    fact = DeviceManager::StringFilter(std::move(fact));
    return useOriginal ? fact : Base64::Encode(fact);
}

}  // namespace

void DeviceManager::RequestAID() {
    // The callback holds `this`, so the manager must still exist when the answer comes. A refusal
    // leaves an id from an earlier request in place.
    Device().RequestAdvertisingId([this](const std::string& id, bool mayTrack) {
        if (mayTrack) {
            m_AdvertisingId = id;
        }
    });
}

std::string DeviceManager::GetDeviceIDFA() const {
    const std::string id = m_AdvertisingId.empty() ? UUID() : m_AdvertisingId;
    return id.empty() ? std::string(defaultIdfa) : id;
}

std::string DeviceManager::UUID() const {
    const std::string path = Format("{0}/AD_ID", WritePath());
    try {
        // A file that is there but empty counts as missing and is written anew.
        if (const auto stored = ReadFile(path); stored && !stored->empty()) {
            return SHA1::BytesSHA1(*stored);
        }
        const DeviceFacts facts = Device().Facts();
        // The local time sets apart two devices of the same name and type, and two installations
        // on one device.
        const std::string text =
            Format("{0}_{1}_{2}", facts.name, facts.type, Platform::ToString(Clock::LocalNow()));
        ReplaceFile(path, QL::AsBytes(text));
        // Later calls hash the bytes read back from the file, so this text must be exactly what
        // was written, or the id would change after the first call.
        return SHA1::StringSHA1(text);
    } catch (const std::system_error& error) {
        // The empty result makes GetDeviceIDFA fall back to defaultIdfa. Other kinds of exception
        // pass through to the caller.
        VAROLogger::Warning(Format("The device id can not be kept: {0}", error));
        return {};
    }
}

std::string DeviceManager::GetDeviceId() const {
    return Device().Facts().uniqueIdentifier;
}

std::string DeviceManager::GetDeviceModel(bool useOriginal) const {
    return Report(Device().Facts().model, useOriginal);
}

std::string DeviceManager::GetOperatingSystem(bool useOriginal) const {
    return Report(Device().Facts().operatingSystem, useOriginal);
}

std::string DeviceManager::StringFilter(std::string text) {
    // Each pass replaces one character and keeps the length: "Model X_2, v1" becomes
    // "Model.X.2..v1". As "." is not itself filtered, filtering twice changes nothing more.
    for (const char filtered : std::string_view(" ?&,_")) {
        std::ranges::replace(text, filtered, '.');
    }
    return text;
}

std::string DeviceManager::GetBundleName() const {
    return Application::GetEnvironment().identifier;
}

std::string DeviceManager::WritePath() const {
    return Application::GetEnvironment().persistentDataPath;
}

bool DeviceManager::CheckNetword() const {
    return Device().Reachability() != NetworkReachability::None;
}

bool DeviceManager::IsWifi() const {
    return Device().Reachability() == NetworkReachability::LocalArea;
}

std::string DeviceManager::GetIPv4Addr() const {
    std::string last = "127.0.0.1";
    for (const std::string& address : Device().Addresses()) {
        // A colon marks an IPv6 address, which is passed over. The loopback address stays when no
        // other kind is listed.
        if (address.find(':') == std::string::npos) {
            last = address;
        }
    }
    return last;
}

void DeviceManager::ExitGame() const {
    Application::Quit();
}

void DeviceManager::Restart() const {
    SDKManager::Instance().RestartGame();
}

}  // namespace VARO
