#include "launch/patch_stage.h"

#include "base/utility/text.h"
#include "base/variables.h"
#include "launch/launch_context.h"
#include "launch/load_assemblies_stage.h"
#include "platform/runtime/type_registry.h"
#include "resource/resource_manager.h"
#include "shell/launch_events.h"

namespace QL::GameModes {
namespace {

using Resource::Evt_DownloadFilesProgress;
using Resource::Evt_PatchStateChanged;
using Resource::PatchState;

constexpr double KilobytesPerMegabyte = 1024;

}  // namespace

QL_REGISTER_TYPE(GameMode_Patch);

void GameMode_Patch::OnEnter(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnEnter(fsm);
    Launch::Track("resourcestart");
    Launch::Fire(this,
                 LaunchView::Evt_OnLaunchStep::Create(LaunchView::LaunchStep::HotUpdate, false));
    const auto handler = Platform::Bind<&GameMode_Patch::OnPatchEvent>(this);
    m_Subscriptions.Add(Evt_PatchStateChanged::s_EventId, handler);
    m_Subscriptions.Add(Evt_DownloadFilesProgress::s_EventId, handler);

    const auto* cdnUri = fsm.GetData<VarString>("CdnUri");
    const std::string address = cdnUri ? cdnUri->Value().value_or("") : "";
    m_PatchCompleted = false;
    if (auto* resources = Launch::SystemResourceManager(); resources && !address.empty()) {
        resources->StartPatch(address);
    }
}

void GameMode_Patch::OnPatchEvent(const std::any& /*sender*/, Event::GameEventArgs& e) {
    if (const auto* changed = dynamic_cast<const Evt_PatchStateChanged*>(&e)) {
        switch (changed->CurrentState) {
            case PatchState::Failed: Launch::Track("resourcefailed"); return;
            case PatchState::PatchCompleted:
            case PatchState::PatchSkipped: m_PatchCompleted = true; break;
            default: break;
        }
    } else if (!dynamic_cast<const Evt_DownloadFilesProgress*>(&e)) {
        return;
    }
    ReportProgress(e);
}

void GameMode_Patch::ReportProgress(const Event::GameEventArgs& e) {
    if (const auto* changed = dynamic_cast<const Evt_PatchStateChanged*>(&e)) {
        if (std::optional<std::string> size = Launch::PatchSizeText(*changed)) {
            Launch::Fire(this, LaunchView::Evt_OnLoadingProgress::Create(std::move(*size), 0, 1));
        }
        return;
    }
    const auto& progress = dynamic_cast<const Evt_DownloadFilesProgress&>(e);
    const auto current = static_cast<double>(progress.CurrentDownloadSizeKb);
    const auto total = static_cast<double>(progress.TotalDownloadSizeKb);
    const double speed = progress.DownloadSpeed;
    const bool isSlow = speed < KilobytesPerMegabyte;
    const std::string text =
        Utility::Text::Format(isSlow ? "{0}... {1:N1}MB/{2:N1}MB, {3}: {4:N1}KB/s"
                                     : "{0}... {1:N1}MB/{2:N1}MB, {3}: {4:N1}MB/s",
                              Launch::Translate("HotUpdating"), current / KilobytesPerMegabyte,
                              total / KilobytesPerMegabyte, Launch::Translate("Speed"),
                              isSlow ? speed : speed / KilobytesPerMegabyte);
    Launch::Fire(this,
                 LaunchView::Evt_OnLoadingProgress::Create(text, static_cast<float>(current / 1000),
                                                           static_cast<float>(total / 1000)));
}

void GameMode_Patch::OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                              float realElapseSeconds) {
    GameStageBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
    if (m_PatchCompleted) {
        Launch::Track("Loading");
        ChangeState<GameMode_LoadAssemblies>(fsm);
    }
}

void GameMode_Patch::OnLeave(Procedure::ProcedureOwner& fsm, bool isShutdown) {
    m_Subscriptions.Clear();
    GameStageBase::OnLeave(fsm, isShutdown);
}

void GameMode_Patch::OnDestroy(Procedure::ProcedureOwner& fsm) {
    m_Subscriptions.Clear();
    GameStageBase::OnDestroy(fsm);
}

}  // namespace QL::GameModes
