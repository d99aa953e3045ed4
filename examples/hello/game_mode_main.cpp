// The game's second stage. The preload changes to it by the end of its class name, so that neither
// file needs the other's declaration; it ends the launch screen.

#include "base/framework_log.h"
#include "core/event_manager.h"
#include "core/procedure_manager.h"
#include "platform/runtime/type_registry.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"

namespace Hello {

using namespace QL;
using LaunchView::LaunchStep;

class GameMode_Main final : public Procedure::ProcedureBase {
protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override {
        ProcedureBase::OnEnter(fsm);
        Log::Info("Hello's second stage {0} has begun.", Platform::DynamicTypeOf(*this).FullName());
        _G::Event()->Fire(this, LaunchView::Evt_OnLaunchStep::Create(LaunchStep::Done, true));
        Log::Info("Hello is done.");
    }
};

}  // namespace Hello

// The launch scene names it, so the launch creates it at the hand-over.
QL_REGISTER_TYPE(Hello::GameMode_Main);
