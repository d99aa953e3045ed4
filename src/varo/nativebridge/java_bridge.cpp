/*
 * Runs each call into the host inside WithActivity, which finds the host service and the activity
 * and turns a missing one, or a std::exception, into a default HostValue. The typed overloads in
 * the header then make that the default of their own type.
 */
#include "varo/nativebridge/java_bridge.h"

#include <array>

#include "platform/services/service.h"

namespace VARO::JavaBridge {
namespace {

using Platform::IAndroidHost;
using Platform::IHostObject;

// Both objects are kept for good, and so are never handed back to a host that has gone.

IHostObject* Activity(IAndroidHost& host) {
    // Set on the first call and reused, even if it is null. Should the initialiser throw, the next
    // call tries again.
    static IHostObject* const s_Activity = host.CurrentActivity().release();
    return s_Activity;
}

IHostObject* Tools(IAndroidHost& host) {
    static IHostObject* const s_Tools = host.NewObject("com.quorvel.utils.Tools").release();
    return s_Tools;
}

template <class Call>
HostValue WithActivity(Call call) {
    try {
        auto* host = Platform::FindService<IAndroidHost>();
        IHostObject* activity = host ? Activity(*host) : nullptr;
        // `call` runs inside the try block, so its exceptions are covered as well.
        return activity ? call(*host, *activity) : HostValue();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

HostValue FuncCall(std::string_view methodName, const std::vector<HostValue>& param) {
    return WithActivity([&](IAndroidHost& /*host*/, IHostObject& activity) {
        return activity.Call(methodName, param);
    });
}

HostValue ToolsCall(std::string_view methodName) {
    return WithActivity([&](IAndroidHost& host, IHostObject& activity) {
        // Fetched here and not before WithActivity, so that a failure to make the object is caught
        // there too.
        IHostObject* tools = Tools(host);
        return tools ? tools->CallStatic(methodName, std::array{HostValue(&activity)})
                     : HostValue();
    });
}

}  // namespace VARO::JavaBridge
