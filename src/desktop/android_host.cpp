/*
 * Plays the part of the Android side for code that calls it by method name. AndroidHost hands out
 * HostObjects, each with its own copy of the restart function, so an object stays usable after the
 * host is gone. Login and logout are answered by a message to a listener, not by the return value.
 */
#include "desktop/android_host.h"

#include "platform/runtime/console.h"
#include "platform/scene/application.h"

namespace QL::Desktop {
namespace {

using namespace Platform;

/// Serves as the activity and as the tool object, whose methods have no name in common.
class HostObject final : public IHostObject {
public:
    explicit HostObject(std::function<void()> restart) : m_Restart(std::move(restart)) {}

    // Names must match exactly. An unknown one is ignored and, like the known ones, returns an
    // empty HostValue.
    HostValue Call(std::string_view method, std::span<const HostValue> /*arguments*/) override {
        if (method == "login") {
            Console::Error("A login through the Android host is not possible on the desktop.");
            PostHostMessage("NativeListener", "LoginCallback", "1");
        } else if (method == "logout") {
            PostHostMessage("NativeListener", "LogoutCallback", "0");
        } else if (method == "exitGame") {
            Application::Quit();
        }
        return {};
    }

    HostValue CallStatic(std::string_view method,
                         std::span<const HostValue> /*arguments*/) override {
        if (method == "restart") {
            m_Restart();
        }
        return {};
    }

private:
    std::function<void()> m_Restart;
};

class AndroidHost final : public IAndroidHost {
public:
    explicit AndroidHost(std::function<void()> restart) : m_Restart(std::move(restart)) {}

    [[nodiscard]] std::unique_ptr<IHostObject> CurrentActivity() override {
        return std::make_unique<HostObject>(m_Restart);
    }

    // The class name makes no difference, because one kind of object answers for all.
    [[nodiscard]] std::unique_ptr<IHostObject> NewObject(std::string_view /*className*/) override {
        return CurrentActivity();
    }

private:
    std::function<void()> m_Restart;
};

}  // namespace

std::unique_ptr<IAndroidHost> MakeAndroidHost(std::function<void()> restart) {
    // An empty function is replaced by Application::Quit here, so m_Restart can be called later
    // without a test; calling an empty std::function would throw.
    return std::make_unique<AndroidHost>(restart ? std::move(restart) : Application::Quit);
}

}  // namespace QL::Desktop
