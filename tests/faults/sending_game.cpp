// The game's code for a game server that never reads: it stands in for the sample's code in an
// update of its own, logs in as the guest, opens the channel that the login names, and then sends
// as fast as the frames go until the channel closes. Then it ends the launch.

#include <memory>
#include <string>

#include "base/framework_log.h"
#include "core/event_manager.h"
#include "core/network/network_manager.h"
#include "core/procedure_manager.h"
#include "platform/async/completion_source.h"
#include "platform/runtime/type_registry.h"
#include "sample/game/protocol.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"
#include "varo/varo.h"

namespace SampleGame {
namespace {

using namespace QL;
using Platform::Task;

/// What each frame sends: 2 MiB, far more than a line takes in a frame.
constexpr int MessagesPerFrame = 32;
constexpr std::size_t MessageLength = std::size_t{64} << 10;

/// No coroutine: the source lives in the callback alone, and the task is cancelled when that is
/// dropped.
Task<> LogInAsGuest() {
    const Platform::CompletionSource<> loggedIn;
    VARO::Varo::LoginManager().GuestLogin(VARO::Varo::ServerConfig().region(),
                                          [loggedIn] { loggedIn.SetResult(); });
    return loggedIn.GetTask();
}

}  // namespace

class GameMode_Preload final : public Procedure::ProcedureBase {
protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override {
        ProcedureBase::OnEnter(fsm);
        Log::Info("The sending game has taken over the launch.");
        Connect().Forget();
    }

    void OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                  float realElapseSeconds) override {
        ProcedureBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
        if (!m_Channel) {
            return;
        }
        if (*m_IsClosed) {
            m_Channel = {};
            _G::Event()->Fire(
                this, LaunchView::Evt_OnLaunchStep::Create(LaunchView::LaunchStep::Done, true));
            Log::Info("The sending game is done.");
            return;
        }
        for (int i = 0; i < MessagesPerFrame; ++i) {
            m_Channel->Send(*m_Message);
        }
    }

private:
    Task<> Connect() {
        auto loggingIn = LogInAsGuest();
        co_await std::move(loggingIn);
        const auto& record = VARO::Varo::ServerConfig();
        Network::INetClient& channel = _G::NetworkManager()->CreateChannel(
            "game", record.serverIp(), Protocol::ServerPort(record.serverPort()), m_Protocol);
        // Shared with the handler, which the channel may call after the stage has gone.
        channel.ConnectionErrorHandler().Add(
            [closed = m_IsClosed](const std::any&, Network::ConnectionErrorEventArgs&) {
                *closed = true;
            });
        auto connecting = channel.ConnectAsync();
        co_await std::move(connecting);
        Log::Info("The sending game sends to its server.");
        m_Channel = Platform::Handle(&channel);
    }

    Protocol::MessageHelper m_Protocol;
    Pooled<Protocol::Message> m_Message =
        Protocol::Message::Create(Protocol::HelloId, std::string(MessageLength, 'x'));
    std::shared_ptr<bool> m_IsClosed = std::make_shared<bool>(false);
    Platform::Handle<Network::INetClient> m_Channel;
};

}  // namespace SampleGame

QL_REGISTER_TYPE(SampleGame::GameMode_Preload);
