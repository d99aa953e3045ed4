#pragma once

#include "launch/game_stage_base.h"

namespace QL::GameModes {

/// Asks the account service for the start-up information, once in the stage's life, and passes on
/// when it has arrived: to GameMode_LoadAssemblies with "SkipUpdate", else to GameMode_Patch with
/// the CDN's address as "CdnUri". A maintenance answer shows its notice, and any button quits.
class GameMode_GetWebInfo final : public GameStageBase {
protected:
    void OnInit(Procedure::ProcedureOwner& fsm) override;
    void OnEnter(Procedure::ProcedureOwner& fsm) override;
    void OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                  float realElapseSeconds) override;

private:
    bool m_RunOnceGuard = false;
    bool m_SkipUpdate = false;
    bool m_GetWebInfoComplete = false;
};

}  // namespace QL::GameModes
