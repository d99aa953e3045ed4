// The game's first stage. The launch changes to it once the code is loaded; it shows its greeting
// and changes to the second stage, game_mode_main.cpp.

#include <string>
#include <string_view>
#include <utility>

#include "base/framework_log.h"
#include "core/procedure_manager.h"
#include "platform/async/task.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/text_asset.h"
#include "resource/res.h"

// CMakeLists.txt sets it: 1 in the package, more in an update.
#ifndef HELLO_BUILD
#define HELLO_BUILD 1
#endif

namespace Hello {

using namespace QL;

/// The second stage, by the end of its class name: the machine matches the text against the
/// class's own name, never against its name in the registry, "Hello.GameMode_Main".
constexpr std::string_view MainStage = "GameMode_Main";

class GameMode_Preload final : public Procedure::ProcedureBase {
protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override {
        ProcedureBase::OnEnter(fsm);
        Log::Info("Hello's code, build {0}, has taken over the launch.", HELLO_BUILD);
        Greet().Forget();
    }

    // The change waits for a frame's update, where a stage may change the machine's state.
    void OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                  float realElapseSeconds) override {
        ProcedureBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
        if (std::exchange(m_IsGreeted, false) && !ChangeState(fsm, MainStage)) {
            Log::Error("Hello has no stage whose class name ends with \"{0}\".", MainStage);
        }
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
        m_IsGreeted = true;
    }

    bool m_IsGreeted = false;
};

}  // namespace Hello

QL_REGISTER_TYPE(Hello::GameMode_Preload);
