#include "launch/splash_stage.h"

#include "core/localization/localization_manager.h"
#include "launch/resource_stages.h"
#include "platform/runtime/type_registry.h"
#include "shell/game_entry_component.h"
#include "shell/global_accessor.h"

namespace QL::GameModes {

QL_REGISTER_TYPE(GameMode_Splash);

void GameMode_Splash::OnEnter(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnEnter(fsm);
    auto* entry = _G::GetComponent<GameEntryComponent>();
    auto& localization = *_G::L10N();
    if (entry) {
        localization.ResolveTargetLanguage(entry->Language());
        entry->SetLanguage(localization.Current());
    }
    ChangeState<GameMode_InitRes>(fsm);
}

}  // namespace QL::GameModes
