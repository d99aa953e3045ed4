#include "launch/resource_stages.h"

#include <stdexcept>

#include "base/variables.h"
#include "core/localization/localization_manager.h"
#include "launch/consent_stages.h"
#include "launch/launch_context.h"
#include "platform/runtime/type_registry.h"
#include "resource/resource_manager.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"

namespace QL::GameModes {

QL_REGISTER_TYPE(GameMode_InitRes);

void GameMode_InitRes::OnInit(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnInit(fsm);
    m_InitializationFinished = false;
    m_LaunchContentLoaded = false;
}

void GameMode_InitRes::OnEnter(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnEnter(fsm);
    const auto& localization = *_G::L10N();
    const Resource::VariantRule rule{.VariantGroup = localization.AllLanguageVariants(),
                                     .TargetVariant = localization.GetCurrentVariant()};
    m_EditorResourceMode = Launch::Flag(fsm, "EditorResourceMode");
    m_NeedDownloadPack = Launch::Flag(fsm, "HasInitPack");
    Resource::ResourceManager* resources =
        m_EditorResourceMode ? nullptr : Launch::SystemResourceManager();
    if (!resources) {
        throw std::runtime_error("ResourceManager is not created.");
    }
    m_Subscriptions.Add(Resource::Evt_VersionListInitialized::s_EventId,
                        Platform::Bind<&GameMode_InitRes::OnVersionListInitialized>(this));
    resources->SetVariantRules({rule});
    resources->InitVersionList(false);
}

void GameMode_InitRes::OnVersionListInitialized(const std::any& /*sender*/,
                                                Event::GameEventArgs& e) {
    auto* initialized = dynamic_cast<Resource::Evt_VersionListInitialized*>(&e);
    Resource::ResourceManager* resources = Launch::SystemResourceManager();
    if (!initialized || !resources) {
        return;
    }
    m_NeedDownloadPack = m_NeedDownloadPack && !initialized->IsSandboxValid;
    resources->CheckAndCleanupSandbox();
    resources->InitResourceLoader();
    m_InitializationFinished = true;
    LoadLaunchContent();
}

// The stage may be gone, with a restarted launch, by the time the launch screen answers.
void GameMode_InitRes::LoadLaunchContent() {
    const Platform::Handle<GameMode_InitRes> stage(this);
    Launch::Fire(this, LaunchView::Evt_LoadLaunchViewContent::Create([stage] {
                     if (stage) {
                         stage->m_LaunchContentLoaded = true;
                     }
                 }));
}

void GameMode_InitRes::OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                                float realElapseSeconds) {
    GameStageBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
    if (!m_InitializationFinished || !m_LaunchContentLoaded) {
        return;
    }
    fsm.SetData("NeedDownloadInitPack", VarBoolean::Create(m_NeedDownloadPack));
    auto& localization = *_G::L10N();
    auto texts = std::make_shared<Localization::LanguageJsonVisitor>();
    texts->initLanguageData(localization.GetCurrentVariant());
    localization.SetPreHotFixVisitor(std::move(texts));
    ChangeState<GameMode_Privacy>(fsm);
}

void GameMode_InitRes::OnLeave(Procedure::ProcedureOwner& fsm, bool isShutdown) {
    m_Subscriptions.Clear();
    GameStageBase::OnLeave(fsm, isShutdown);
}

void GameMode_InitRes::OnDestroy(Procedure::ProcedureOwner& fsm) {
    m_Subscriptions.Clear();
    GameStageBase::OnDestroy(fsm);
}

}  // namespace QL::GameModes
