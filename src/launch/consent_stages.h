#pragma once

#include <string>

#include "launch/event_subscriptions.h"
#include "launch/game_stage_base.h"

namespace QL::GameModes {

/// Passes on to GameMode_GetWebInfo at once: the launch shows no agreement. The two dialogs are
/// there for a launch that wants them; when both are confirmed the machine that holds this stage
/// changes to GameMode_AndroidPermission, and a refusal quits the application.
class GameMode_Privacy final : public GameStageBase {
public:
    /// Where the two pages are, on the host of the account service.
    static constexpr std::string_view PrivacyPolicyPath = "/Html/up.html";
    static constexpr std::string_view UserAgreementPath = "/Html/ua.html";

    /// The privacy policy; its confirmation leads to the user agreement.
    void ShowPricacy();
    void ShowUserAgreement();

protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override;
    void OnLeave(Procedure::ProcedureOwner& fsm, bool isShutdown) override;

private:
    /// The machine that this stage belongs to; null when it is in none that runs.
    [[nodiscard]] Procedure::ProcedureOwner* Machine() const;

    std::string m_PrivacyProUrl;
    std::string m_UserProUrl;
    /// Between the enter and the leave.
    Procedure::ProcedureOwner* m_ProcedureOwner = nullptr;
    std::string m_PrivacyKey = "privacyinited";
};

/// Asks for the storage permission, unless it is there, and passes on to GameMode_GetWebInfo when
/// it is granted (Evt_OnGetPermission).
class GameMode_AndroidPermission final : public GameStageBase {
public:
    void GoNext();

protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override;
    void OnLeave(Procedure::ProcedureOwner& fsm, bool isShutdown) override;
    void OnDestroy(Procedure::ProcedureOwner& fsm) override;

private:
    void OnGetPermission(const std::any& sender, Event::GameEventArgs& e);

    /// Between the enter and the leave.
    Procedure::ProcedureOwner* m_ProcedureOwner = nullptr;
    Launch::EventSubscriptions m_Subscriptions;
};

}  // namespace QL::GameModes
