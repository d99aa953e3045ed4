// The game's first stage. The launch changes to it once the code is loaded; it shows its greeting
// and ends the launch screen.

#include <string>
#include <utility>

#include "base/framework_log.h"
#include "core/event_manager.h"
#include "core/procedure_manager.h"
#include "platform/async/task.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/text_asset.h"
#include "resource/res.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"

// CMakeLists.txt sets it: 1 in the package, more in an update.
#ifndef HELLO_BUILD
#define HELLO_BUILD 1
#endif

namespace Hello {

using namespace QL;
using LaunchView::LaunchStep;

class GameMode_Preload final : public Procedure::ProcedureBase {
protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override {
        ProcedureBase::OnEnter(fsm);
        Log::Info("Hello's code, build {0}, has taken over the launch.", HELLO_BUILD);
        Greet().Forget();
    }

private:
    /// Ends with the stage. What goes wrong is logged, and the launch screen stays.
    Platform::Task<> Greet() {
        auto loading = Res::LoadAsset("Text/Hello.txt");
        const Res::AssetHandle asset = co_await std::move(loading);
        std::string greeting(dynamic_cast<const Platform::TextAsset&>(*asset).Text());
        Res::UnloadAsset(asset);
        greeting.erase(greeting.find_last_not_of('\n') + 1);
        Log::Info("{0}", greeting);
        _G::Event()->Fire(this, LaunchView::Evt_OnLaunchStep::Create(LaunchStep::Done, true));
        Log::Info("Hello is done.");
    }
};

}  // namespace Hello

QL_REGISTER_TYPE(Hello::GameMode_Preload);
