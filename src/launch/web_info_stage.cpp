#include "launch/web_info_stage.h"

#include <nlohmann/json.hpp>

#include "base/variables.h"
#include "launch/launch_context.h"
#include "launch/load_assemblies_stage.h"
#include "launch/patch_stage.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "shell/launch_events.h"
#include "varo/varo.h"

namespace QL::GameModes {
namespace {

/// The notice of a maintenance answer; empty when it has none.
std::string NoticeOf(const VARO::Json& answer) {
    if (!answer.is_object() || !answer.contains("content")) {
        return {};
    }
    const VARO::Json& content = answer.at("content");
    return content.is_object() && content.contains("notice") ? VARO::TextOf(content.at("notice"))
                                                             : std::string();
}

// It holds nothing of the stage, which a restarted launch replaces.
void ShowMaintenance(const VARO::Json& answer) {
    VARO::Varo::ShowAlart(NoticeOf(answer), Launch::LoadAlertPanel, {Launch::Translate("Quit")},
                          Launch::Translate("Title_Maintenance"),
                          [](int /*index*/) { Platform::Application::Quit(); });
}

}  // namespace

QL_REGISTER_TYPE(GameMode_GetWebInfo);

void GameMode_GetWebInfo::OnInit(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnInit(fsm);
    m_RunOnceGuard = false;
    VARO::Varo::SetMaintenanceHandler(ShowMaintenance);
}

void GameMode_GetWebInfo::OnEnter(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnEnter(fsm);
    Launch::Track("analstart");
    Launch::Fire(this,
                 LaunchView::Evt_OnLaunchStep::Create(LaunchView::LaunchStep::GetWebInfo, false));
    m_SkipUpdate = Launch::Flag(fsm, "SkipUpdate");
    if (std::exchange(m_RunOnceGuard, true)) {
        return;
    }
    VARO::Varo::LoginManager().GetWebInfo([stage = Platform::Handle(this)] {
        if (stage) {
            stage->m_GetWebInfoComplete = true;
        }
    });
}

void GameMode_GetWebInfo::OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                                   float realElapseSeconds) {
    GameStageBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
    if (!m_GetWebInfoComplete) {
        return;
    }
    Launch::Track("analyzesucc");
    if (m_SkipUpdate) {
        ChangeState<GameMode_LoadAssemblies>(fsm);
    } else {
        fsm.SetData("CdnUri", VarString::Create(VARO::Varo::cdnAddr()));
        ChangeState<GameMode_Patch>(fsm);
    }
}

}  // namespace QL::GameModes
