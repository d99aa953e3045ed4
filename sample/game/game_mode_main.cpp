// The stage that the game adds of its own, and the change to it. The launch's machine takes stages
// while it runs, so the game's code may bring new ones with any update of that code.

#include "sample/game/game_mode_main.h"

#include <memory>

#include "audio/audio_manager_interface.h"
#include "base/framework_log.h"
#include "core/event_manager.h"
#include "platform/runtime/type_registry.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"

namespace SampleGame {

using namespace QL;

void GameMode_Main::OnEnter(Procedure::ProcedureOwner& fsm) {
    ProcedureBase::OnEnter(fsm);
    Log::Info("The game's own stage {0} has begun.", Platform::DynamicTypeOf(*this).FullName());
    _G::Event()->Fire(this,
                      LaunchView::Evt_OnLaunchStep::Create(LaunchView::LaunchStep::Done, true));
    Log::Info("The launch is done.");
    if (SAMPLE_GAME_BUILD >= 2) {
        _G::Audio()->PlayBGM("Theme");
    }
}

void AddMain() {
    Procedure::IProcedureManager& procedures = *_G::Procedure();
    // A second visit to the preload finds it added already.
    if (!procedures.HasProcedure<GameMode_Main>()) {
        Procedure::Procedures added;
        added.push_back(std::make_unique<GameMode_Main>());
        procedures.AddProcedures(std::move(added));
    }
}

}  // namespace SampleGame

QL_REGISTER_TYPE(SampleGame::GameMode_Main);
