/*
 * Turns each operation of the host into a call by method name. FuncCall reaches the current
 * activity and ToolsCall a static method of the tool class. The names are matched at run time, so
 * a wrong one still compiles and only yields a default result.
 */
#include "varo/nativebridge/android_bridge.h"

#include <tuple>

#include "varo/nativebridge/java_bridge.h"
#include "varo/nativebridge/native_listener.h"

namespace VARO {

using JavaBridge::FuncCall;
using JavaBridge::ToolsCall;

void AndroidBridge::init() const {
    // Called only so that the listener object exists; the reference is not needed. The answers to
    // Login and Logout arrive there as messages, so this has to come before them.
    std::ignore = NativeListener::Instance();
}

void AndroidBridge::Login(const std::string& platform) const {
    FuncCall("login", {platform});
}

void AndroidBridge::Logout(const std::string& platform) const {
    FuncCall("logout", {platform});
}

void AndroidBridge::startHome() const {
    FuncCall("startHome");
}

void AndroidBridge::exitGame() const {
    FuncCall("exitGame");
}

void AndroidBridge::restartGame() const {
    ToolsCall("restart");
}

void AndroidBridge::gotoSettings() const {
    ToolsCall("gotoSettings");
}

int AndroidBridge::getAvailableStorageSize() const {
    // ResultAs gives 0 for a failed call and for a result that is not an int, so 0 does not prove
    // that the storage is full.
    return ToolsCall<int>("getAvailableInternalStorageSize");
}

int AndroidBridge::getAndroidVersion() const {
    return ToolsCall<int>("getAndroidVersion");
}

std::string AndroidBridge::getCurrentLanguage() const {
    return ToolsCall<std::string>("getCurrentLanguage");
}

std::string AndroidBridge::getCurrentLanguageUseResources() const {
    return ToolsCall<std::string>("getCurrentLanguageUseResources");
}

bool AndroidBridge::hasNotchInScreen() const {
    // False can likewise mean that the host gave no answer.
    return ToolsCall<bool>("hasNotchInScreen");
}

std::string AndroidBridge::getAndroidId() const {
    return ToolsCall<std::string>("getAndroidId");
}

std::string AndroidBridge::getGaid() const {
    return ToolsCall<std::string>("getGaid");
}

}  // namespace VARO
