/*
 * Implements the system-specific parts of the platform interface. AndroidHelper forwards to the
 * AndroidBridge singleton, while the store pages of both mobile systems open as a URL through the
 * device service. What a helper does not override keeps PlatformAdapter's empty behaviour.
 */
#include "varo/nativebridge/platform_adapters.h"

#include "platform/runtime/composite_format.h"
#include "platform/scene/application.h"
#include "platform/services/device.h"
#include "platform/services/service.h"
#include "varo/nativebridge/android_bridge.h"
#include "varo/publish_settings.h"

namespace VARO {
namespace {

const AndroidBridge& Host() {
    return AndroidBridge::Instance();
}

// `page` is a format: "store?id={0}" with the id "42" opens "store?id=42".
void OpenStorePage(const std::string& page, const std::string& appId) {
    Platform::GetService<Platform::IDevice>().OpenUrl(Platform::Format(page, appId));
}

}  // namespace

// AndroidHelper overrides this with a real restart by its host; the other helpers inherit the
// plain quit.
void PlatformAdapter::RestartGame() {
    Platform::Application::Quit();
}

void AndroidHelper::InitPlatform() {
    Host().init();
}

void AndroidHelper::QuitGame() {
    Host().exitGame();
}

void AndroidHelper::RestartGame() {
    Host().restartGame();
}

void AndroidHelper::gotoAppraise(const std::string& appId) {
    OpenStorePage(GetPublishSettings().stores.androidPage, appId);
}

std::string AndroidHelper::getCurLang() const {
    return Host().getCurrentLanguage();
}

bool AndroidHelper::hasNotchInScreen() const {
    return Host().hasNotchInScreen();
}

std::string AndroidHelper::getAdid() const {
    return Host().getGaid();
}

std::string AndroidHelper::getAnotherId() const {
    return Host().getAndroidId();
}

void AndroidHelper::Login(const std::string& platform) {
    Host().Login(platform);
}

void AndroidHelper::Logout(const std::string& platform) {
    Host().Logout(platform);
}

// The id comes from the caller; stores.iosAppId is not consulted here.
void IOSHelper::gotoAppraise(const std::string& appId) {
    OpenStorePage(GetPublishSettings().stores.iosReviewPage, appId);
}

}  // namespace VARO
