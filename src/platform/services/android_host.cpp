#include "platform/services/android_host.h"

#include <array>

#include "platform/async/main_thread.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "platform/scene/search.h"

namespace QL::Platform {

void PostHostMessage(std::string objectName, std::string method, std::string argument) {
    MainThread::Post([objectName = std::move(objectName), method = std::move(method),
                      arguments = std::array{std::any(std::move(argument))}] {
        if (const SceneObject* object = FindObjectNamed(objectName)) {
            CallByName(*object, method, arguments);
        } else {
            Console::Error(
                Format("There is no object '{0}' for the host's '{1}'.", objectName, method));
        }
    });
}

}  // namespace QL::Platform
