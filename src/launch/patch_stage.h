#pragma once

#include "launch/event_subscriptions.h"
#include "launch/game_stage_base.h"

namespace QL::GameModes {

/// Patches the resources from "CdnUri" and tells the launch screen the size of the update and the
/// progress of its download. Passes on to GameMode_LoadAssemblies when the patch has completed or
/// was not needed. Without an address or the system's resource manager no patch starts, and after
/// a failure none starts again: the launch stays here.
class GameMode_Patch final : public GameStageBase {
protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override;
    void OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                  float realElapseSeconds) override;
    void OnLeave(Procedure::ProcedureOwner& fsm, bool isShutdown) override;
    void OnDestroy(Procedure::ProcedureOwner& fsm) override;

private:
    void OnPatchEvent(const std::any& sender, Event::GameEventArgs& e);
    void ReportProgress(const Event::GameEventArgs& e);

    bool m_PatchCompleted = false;
    Launch::EventSubscriptions m_Subscriptions;
};

}  // namespace QL::GameModes
