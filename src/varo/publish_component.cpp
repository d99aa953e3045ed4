#include "varo/publish_component.h"

#include "platform/runtime/scope_exit.h"
#include "platform/runtime/type_registry.h"
#include "varo/varo.h"

namespace VARO {

QL_REGISTER_TYPE(PublishComponent);

void PublishComponent::Describe(Platform::TypeBuilder& type) {
    using Self = PublishComponent;
    type.Field("env", &Self::m_Env).Field("bundleid", &Self::m_BundleId);
    type.Field("isReview", &Self::m_IsReview).Field("versionCode", &Self::m_VersionCode);
    type.Field("directConnectConfig", &Self::m_DirectConnectConfig);
}

void PublishComponent::OnStart() {
    Varo::SetBehaviour(this);
    Varo::Init();
}

void PublishComponent::OnDestroy() {
    // Otherwise a later destroy hook could start a routine that nothing stops.
    if (Varo::Behaviour().Get() == this) {
        Varo::SetBehaviour({});
    }
    StopAllRoutines();
}

RoutineHandle PublishComponent::StartRoutine(Routine routine) {
    RoutineHandle handle = m_Routines.emplace_back();
    Run(this, std::move(routine), handle).Forget();
    return handle;
}

void PublishComponent::StopAllRoutines() {
    for (RoutineHandle& handle : std::exchange(m_Routines, {})) {
        handle.request_stop();
    }
}

// Nothing stops this coroutine itself: it holds `routine` for a coroutine that may still be running
// when the stop comes.
Platform::Task<> PublishComponent::Run(Platform::Handle<PublishComponent> host, Routine routine,
                                       RoutineHandle handle) {
    const Platform::ScopeExit forget([&] {
        if (host) {
            std::erase(host->m_Routines, handle);
        }
    });
    co_await routine(handle.get_token());
}

}  // namespace VARO
