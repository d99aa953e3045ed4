// The first stage of the game's own code. The launch changes to it once the code is loaded, and
// from then on the game leads: it logs in, greets its server and loads what it shows, and then
// changes to a stage of its own, GameMode_Main, which ends the launch screen.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/audio_manager_interface.h"
#include "base/framework_log.h"
#include "core/event_manager.h"
#include "core/network/network_manager.h"
#include "core/procedure_manager.h"
#include "effects/bezier_path.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/render/volume.h"
#include "platform/runtime/json.h"
#include "platform/runtime/scope_exit.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/text_asset.h"
#include "platform/ui/widgets.h"
#include "resource/res.h"
#include "sample/game/game_mode_main.h"
#include "sample/game/protocol.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"
#include "varo/varo.h"

namespace SampleGame {
namespace {

using namespace QL;
using LaunchView::LaunchStep;
using Platform::Task;

/// 1 in the package, 2 in the update on the CDN.
constexpr int Build = SAMPLE_GAME_BUILD;

constexpr float MusicVolume = 0.75F;

/// No coroutine: one that held the source that it waits for would keep itself alive when the
/// answer never comes, as when the game quits in the middle of a login. So the source lives in the
/// callback alone, and the task is cancelled when that is dropped.
Task<> LogInAsGuest() {
    const Platform::CompletionSource<> loggedIn;
    auto& record = VARO::Varo::ServerConfig();
    VARO::Varo::LoginManager().GuestLogin(record.region(), [loggedIn] { loggedIn.SetResult(); });
    return loggedIn.GetTask();
}

Task<std::string> LoadText(std::string assetName) {
    auto loading = Res::LoadAsset(assetName);
    const Res::AssetHandle asset = co_await std::move(loading);
    std::string text(dynamic_cast<const Platform::TextAsset&>(*asset).Text());
    Res::UnloadAsset(asset);
    co_return text;
}

/// No coroutine either, for the same reason.
Task<> LoadScene(const std::string& sceneAssetName) {
    const Platform::CompletionSource<> loaded;
    Res::LoadScene(
        sceneAssetName,
        Resource::LoadSceneCallbacks(
            [loaded](const std::string&, float, const std::any&) { loaded.SetResult(); },
            [loaded](const std::string& name, Resource::LoadResourceStatus,
                     const std::string& message, const std::any&) {
                loaded.SetException(std::make_exception_ptr(std::runtime_error(
                    Platform::Format("The scene {0} did not load: {1}", name, message))));
            }));
    return loaded.GetTask();
}

/// The first component of type T of the scene's object at `path`.
template <class T>
T& ComponentAt(std::string_view path) {
    const Platform::SceneObject* object = Platform::SceneObject::Find(path);
    T* component = object ? object->GetComponent<T>() : nullptr;
    if (!component) {
        throw std::runtime_error(Platform::Format("The game scene has no {0} at {1}.",
                                                  Platform::TypeOf<T>().Name(), path));
    }
    return *component;
}

void SetText(std::string_view path, std::string text) {
    ComponentAt<Platform::UI::Text>(path).SetValue(std::move(text));
}

/// The asset as a T, or an error that names what it is instead.
template <class T>
T& As(const Res::AssetHandle& asset, std::string_view name) {
    auto* typed = dynamic_cast<T*>(asset.Get());
    if (!typed) {
        throw std::runtime_error(
            Platform::Format("The asset {0} is no {1}.", name, Platform::TypeOf<T>().Name()));
    }
    return *typed;
}

}  // namespace

class GameMode_Preload final : public Procedure::ProcedureBase {
protected:
    void OnEnter(Procedure::ProcedureOwner& fsm) override {
        ProcedureBase::OnEnter(fsm);
        Log::Info("The game's code, build {0}, has taken over the launch.", Build);
        Play().Forget();
    }

    // The change waits for a frame's update, where a stage may change the machine's state.
    void OnUpdate(Procedure::ProcedureOwner& fsm, float elapseSeconds,
                  float realElapseSeconds) override {
        ProcedureBase::OnUpdate(fsm, elapseSeconds, realElapseSeconds);
        if (std::exchange(m_IsLoaded, false)) {
            AddMain();
            ChangeState<GameMode_Main>(fsm);
        }
    }

private:
    /// Ends with the stage. What goes wrong is logged, and the launch screen stays.
    Task<> Play() {
        Report(LaunchStep::Login);
        auto loggingIn = LogInAsGuest();
        co_await std::move(loggingIn);
        const auto& record = VARO::Varo::ServerConfig();
        Log::Info("Logged in as the guest {0}.", record.uid());
        TurnTheMusicDown();

        Report(LaunchStep::Auth);
        auto sayingHello = SayHello();
        const std::string welcome = co_await std::move(sayingHello);
        Log::Info("The game server says: {0}", welcome);

        const int total = Build >= 2 ? 5 : 3;
        int loaded = 0;
        Progress(loaded, total);
        auto loadingGreeting = LoadText("Text/Greeting@CN.txt");
        const std::string greeting = co_await std::move(loadingGreeting);
        Progress(++loaded, total);
        std::string news;
        if (Build >= 2) {
            auto loadingNews = LoadText("Text/News.txt");
            news = co_await std::move(loadingNews);
            Progress(++loaded, total);
        }
        // Kept on the CDN alone, and downloaded the first time that it is asked for.
        auto loadingCredits = LoadText("Text/Credits.txt");
        const std::string credits = co_await std::move(loadingCredits);
        Progress(++loaded, total);
        auto loadingScene = LoadScene("Scenes/Main.orvex");
        co_await std::move(loadingScene);
        Progress(++loaded, total);
        if (Build >= 2) {
            auto dressing = DressScene();
            co_await std::move(dressing);
            Progress(++loaded, total);
        }

        SetText("Game/Greeting", greeting);
        SetText("Game/Server", welcome);
        SetText("Game/News", news);
        SetText("Game/Credits", credits);
        SetText("Game/Build", Platform::Format("build {0} · content {1}", Build,
                                               _G::ResourceManager()->GetResVersion()));
        Log::Info("Loaded the texts, the credits and the main scene.");
        m_IsLoaded = true;
    }

    /// The player's choice of music volume, which the audio module keeps as a setting: the first
    /// launch stores it, and those after it find it stored and change nothing.
    static void TurnTheMusicDown() {
        Audio::IAudioManager& audio = *_G::Audio();
        audio.LoadSettings();
        audio.SetGroupVolume(Audio::AudioGroup::BGM, MusicVolume);
        audio.SaveSettings();
        Log::Info("The music plays at {0} of its volume.", MusicVolume);
    }

    /// Gives the scene its pictures, and its camera the effects of the update: a renderer with
    /// its features, and a global volume with their values.
    Task<> DressScene() {
        const std::pair<const char*, const char*> pictures[] = {
            {"World/Background", "Art/Background.png"},
            {"World/Orb", "Art/Orb.png"},
            {"Game/Panel", "Art/Panel.png"}};
        for (const auto& [path, name] : pictures) {
            auto loading = Res::LoadAsset(name);
            const Res::AssetHandle picture = co_await std::move(loading);
            ComponentAt<Platform::UI::Image>(path).SetTexture(
                &As<Platform::Texture2D>(picture, name));
            m_Assets.push_back(picture);
        }

        auto loadingRenderer = Res::LoadAsset("Effects/Scene.renderer");
        const Res::AssetHandle renderer = co_await std::move(loadingRenderer);
        ComponentAt<Platform::Camera>("World/Camera")
            .SetRenderer(&As<Platform::ScriptableRenderer>(renderer, "Effects/Scene.renderer"));
        m_Assets.push_back(renderer);

        auto loadingLook = LoadText("Effects/Scene.volume.json");
        const std::string look = co_await std::move(loadingLook);
        m_Look = std::make_unique<Platform::VolumeProfile>("Scene");
        m_Look->LoadComponents(Platform::ParseJson(look));
        ComponentAt<Platform::Volume>("World/Volume").sharedProfile = m_Look.get();
    }

    /// Opens the channel to the game server that the login named, and answers the server's reply
    /// to the hello.
    Task<std::string> SayHello() {
        const auto& record = VARO::Varo::ServerConfig();
        Network::INetworkManager& network = *_G::NetworkManager();
        Network::INetClient* channel = network.GetChannel("game");
        if (!channel) {
            channel = &network.CreateChannel("game", record.serverIp(),
                                             Protocol::ServerPort(record.serverPort()), m_Protocol);
        }
        const std::string server = Platform::Format("{0}:{1}", channel->Host(), channel->Port());
        // What the channel reports meanwhile says why the server did not answer, if it does not.
        const auto why = std::make_shared<std::string>("the channel closed");
        const Network::INetClient::ErrorHandlers::Listener noteWhy =
            [why](const std::any&, Network::ConnectionErrorEventArgs& e) { *why = e.ErrorMsg; };
        channel->ConnectionErrorHandler().Add(noteWhy);
        const Platform::ScopeExit forget([watched = Platform::Handle(channel), &noteWhy] {
            if (watched) {
                watched->ConnectionErrorHandler().Remove(noteWhy);
            }
        });
        try {
            auto connecting = channel->ConnectAsync();
            co_await std::move(connecting);
        } catch (const Platform::OperationCanceled&) {
            throw std::runtime_error(
                Platform::Format("The game server {0} cannot be reached: {1}", server, *why));
        }
        const auto hello =
            Protocol::Message::Create(Protocol::HelloId, record.uid() + " " + record.token());
        try {
            auto asking = channel->SendRequest(*hello);
            const auto reply = co_await std::move(asking);
            co_return dynamic_cast<const Protocol::Message&>(*reply).Text();
        } catch (const Platform::OperationCanceled&) {
            throw std::runtime_error(Platform::Format(
                "The game server {0} did not answer the hello: {1}", server, *why));
        }
    }

    void Report(LaunchStep step, bool needDestroy = false) {
        _G::Event()->Fire(this, LaunchView::Evt_OnLaunchStep::Create(step, needDestroy));
    }

    void Progress(int loaded, int total) {
        _G::Event()->Fire(
            this, LaunchView::Evt_OnLoadingProgress::Create("LoadData", static_cast<float>(loaded),
                                                            static_cast<float>(total)));
    }

    bool m_IsLoaded = false;
    Protocol::MessageHelper m_Protocol;
    /// What the scene shows, kept for as long as the game runs.
    std::vector<Res::AssetHandle> m_Assets;
    std::unique_ptr<Platform::VolumeProfile> m_Look;
};

/// Sends the target of its object's path back the way it came whenever it arrives, so that it
/// never comes to rest.
class PathLoop final : public Platform::Component {
    void OnUpdate() override {
        auto* path = Owner().GetComponent<Test::BezierPath>();
        if (path && !path->moving && path->pts.size() > 2) {
            std::ranges::reverse(path->pts);
            path->timer = 0;
            path->moving = true;
        }
    }
};

}  // namespace SampleGame

QL_REGISTER_TYPE(SampleGame::GameMode_Preload);
QL_REGISTER_TYPE(SampleGame::PathLoop);
