#pragma once

#include "launch/event_subscriptions.h"
#include "launch/game_stage_base.h"

namespace QL::GameModes {

/// Opens the package's and the sandbox's resources and has the launch screen load its content;
/// once both are done it installs the launch texts of the current language and passes on to
/// GameMode_Privacy. It stores "NeedDownloadInitPack": whether "HasInitPack" is set and the
/// sandbox was not valid.
///
/// Editor resource mode is not supported: without the system's resource manager the enter step
/// throws std::runtime_error "ResourceManager is not created.", and the launch stays here.
class GameMode_InitRes final : public GameStageBase {
protected:
    void OnInit(Procedure::ProcedureOwner& fsm) override;
    void OnEnter(Procedure::ProcedureOwner& fsm) override;
    void OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                  float realElapseSeconds) override;
    void OnLeave(Procedure::ProcedureOwner& fsm, bool isShutdown) override;
    void OnDestroy(Procedure::ProcedureOwner& fsm) override;

private:
    void OnVersionListInitialized(const std::any& sender, Event::GameEventArgs& e);
    void LoadLaunchContent();

    bool m_EditorResourceMode = false;
    bool m_InitializationFinished = false;
    bool m_LaunchContentLoaded = false;
    bool m_NeedDownloadPack = false;
    Launch::EventSubscriptions m_Subscriptions;
};

}  // namespace QL::GameModes
