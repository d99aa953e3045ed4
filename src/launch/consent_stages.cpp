/*
 * Runs two launch stages that deal with consent ahead of the web info stage. The privacy stage
 * changes state as soon as it is entered; its dialogs are a chain of callbacks from policy to user
 * agreement to the permission stage. That one moves on at once if the permission is there, and
 * otherwise asks the launch screen by event and waits for the answer. Both hold the machine's
 * pointer only from enter to leave, so a late callback must look for it or do nothing.
 */
#include "launch/consent_stages.h"

#include "core/fsm/fsm_manager.h"
#include "launch/launch_context.h"
#include "launch/web_info_stage.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/services/preference_store.h"
#include "platform/services/service.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"
#include "varo/varo.h"
#include "varo/websystem/web_addr_config.h"

namespace QL::GameModes {
namespace {

/// A page of the agreement, with a button to refuse and one to confirm, which gives 2.
void ShowAgreement(std::string url, std::string_view titleKey,
                   VARO::AlertPanel::ClickCallback callback) {
    VARO::Varo::ShowAlart(std::move(url), Launch::LoadAlertPanel,
                          {Launch::Translate("Quit"), Launch::Translate("Confirm")},
                          Launch::Translate(titleKey), std::move(callback));
}

constexpr int Confirmed = 2;

}  // namespace

QL_REGISTER_TYPE(GameMode_Privacy);
QL_REGISTER_TYPE(GameMode_AndroidPermission);

void GameMode_Privacy::OnEnter(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnEnter(fsm);
    m_ProcedureOwner = &fsm;
    ChangeState<GameMode_GetWebInfo>(fsm);
}

void GameMode_Privacy::OnLeave(Procedure::ProcedureOwner& fsm, bool isShutdown) {
    m_ProcedureOwner = nullptr;
    GameStageBase::OnLeave(fsm, isShutdown);
}

Procedure::ProcedureOwner* GameMode_Privacy::Machine() const {
    if (m_ProcedureOwner) {
        return m_ProcedureOwner;
    }
    // A dialog can be answered after the stage was left, when the stored pointer is null again.
    // The procedure module's machine then counts only if it runs and its privacy stage is this
    // very object.
    auto* machines = _G::Fsm();
    auto* machine = machines ? machines->GetFsm<Procedure::IProcedureManager>() : nullptr;
    const bool holdsThis =
        machine && machine->IsRunning() && machine->GetState<GameMode_Privacy>() == this;
    return holdsThis ? machine : nullptr;
}

void GameMode_Privacy::ShowPricacy() {
    m_PrivacyProUrl = VARO::WebAddrConfig::Instance().GetWebAddr() + std::string(PrivacyPolicyPath);
    // The callback holds a handle because the stage may be gone by the time of the answer. Any
    // index but 2 counts as a refusal.
    ShowAgreement(m_PrivacyProUrl, "Title_PP", [stage = Platform::Handle(this)](int index) {
        if (index == Confirmed) {
            Launch::Track("agree");
            if (stage) {
                stage->ShowUserAgreement();
            }
        } else {
            Launch::Track("disagree");
            Platform::Application::Quit();
        }
    });
}

void GameMode_Privacy::ShowUserAgreement() {
    m_UserProUrl = VARO::WebAddrConfig::Instance().GetWebAddr() + std::string(UserAgreementPath);
    // The key is copied into the callback, so the consent is stored even without the stage; only
    // the change of state needs the stage and its machine.
    ShowAgreement(m_UserProUrl, "Title_UA",
                  [stage = Platform::Handle(this), key = m_PrivacyKey](int index) {
                      if (index != Confirmed) {
                          Launch::Track("disagreeUA");
                          Platform::Application::Quit();
                          return;
                      }
                      if (auto* preferences = Platform::FindService<Platform::IPreferenceStore>()) {
                          preferences->SetString(key, "true");
                      }
                      Launch::Track("agreeUA");
                      if (auto* machine = stage ? stage->Machine() : nullptr) {
                          ChangeState<GameMode_AndroidPermission>(*machine);
                      }
                  });
}

void GameMode_AndroidPermission::OnEnter(Procedure::ProcedureOwner& fsm) {
    GameStageBase::OnEnter(fsm);
    m_ProcedureOwner = &fsm;
    // Added before GoNext can change the state: OnLeave clears the subscriptions, and a handler
    // added after that would stay behind.
    m_Subscriptions.Add(LaunchView::Evt_OnGetPermission::s_EventId,
                        Platform::Bind<&GameMode_AndroidPermission::OnGetPermission>(this));
    if (VARO::Varo::HasPermission()) {
        GoNext();
    } else {
        Launch::Fire(this, LaunchView::Evt_OnShowAndroidPermission::Create());
    }
}

void GameMode_AndroidPermission::OnGetPermission(const std::any& /*sender*/,
                                                 Event::GameEventArgs& /*e*/) {
    GoNext();
}

void GameMode_AndroidPermission::GoNext() {
    // Null outside enter and leave, so a late grant changes no state.
    if (m_ProcedureOwner) {
        ChangeState<GameMode_GetWebInfo>(*m_ProcedureOwner);
    }
}

void GameMode_AndroidPermission::OnLeave(Procedure::ProcedureOwner& fsm, bool isShutdown) {
    m_Subscriptions.Clear();
    m_ProcedureOwner = nullptr;
    GameStageBase::OnLeave(fsm, isShutdown);
}

void GameMode_AndroidPermission::OnDestroy(Procedure::ProcedureOwner& fsm) {
    // Covers a stage destroyed without a leave; otherwise the list is already empty.
    m_Subscriptions.Clear();
    GameStageBase::OnDestroy(fsm);
}

}  // namespace QL::GameModes
