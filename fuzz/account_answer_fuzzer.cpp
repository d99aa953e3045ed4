#include <cstdlib>

#include <nlohmann/json.hpp>

#include "desktop/absent_sdks.h"
#include "desktop/android_host.h"
#include "desktop/device.h"
#include "desktop/file_preference_store.h"
#include "frames.h"
#include "fuzzer.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "platform/scene/application.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/service.h"
#include "varo/publish_settings.h"
#include "varo/varo.h"
#include "varo/websystem/web_info.h"

namespace QL::Fuzz {
namespace {

using namespace VARO;
using enum WebMsgType;

/// The requests whose answers the layer reads, first those whose content it takes apart.
constexpr WebMsgType Answered[] = {
    GET_WEB_INFO,    YOMB_VERIFY,      YOMB_LOGIN,         YOMB_GUEST_LOGIN, OPENID_BIND_CHECK,
    YOMB_GUEST_BIND, YOMB_MAIL_BIND,   REGION_FIND,        REGION_GET,       YOMB_REGISTER,
    CDKEY_GIFT,      BIND_BY_CPOPENID, YOMB_FIND_PASSWORD, RECORD_SEND};

/// The sample's Android build, as the player starts it, with the phone's parts it has.
void Start() {
    SilenceConsole();
    char folder[] = "/tmp/ql-account-answer-XXXXXX";
    Platform::Application::Environment& environment = Platform::Application::GetEnvironment();
    environment = {.platform = Platform::Application::RuntimePlatform::Android,
                   .identifier = "com.qv.mirefen.google",
                   .version = "1.4.27",
                   .persistentDataPath = mkdtemp(folder)};
    Platform::InstallService<Platform::IPreferenceStore>(
        std::make_unique<Desktop::FilePreferenceStore>(environment.persistentDataPath));
    Platform::InstallService<Platform::IDevice>(Desktop::MakeDevice());
    Platform::InstallService<Platform::IAndroidHost>(Desktop::MakeAndroidHost([] {}));
    Desktop::InstallAbsentSdks();
    GetPublishSettings().accountService = {"http://127.0.0.1", "http://127.0.0.1",
                                           "http://127.0.0.1"};
    Platform::LoadLaunchScene("Launch", R"({"objects": [{"name": "Publish", "components": [
        {"type": "VARO.PublishComponent", "fields": {"env": 0, "bundleid": 2}}]},
        {"name": "Canvas", "components": [{"type": "QL.Platform.UI.Canvas"}]}]})");
    // The launch view's content, whose template the tips are made from.
    const auto content =
        Platform::ReadFile(QL_SAMPLE_PATH "/content/Prefab/Panel/LaunchContent.prefab");
    Platform::SceneObject& launchContent =
        Platform::Instantiate(Platform::LoadPrefab(Platform::ParseJson(AsText(content.value()))));
    launchContent.SetName("LaunchContent(Clone)");
    launchContent.SetParent(Platform::SceneObject::Find("Canvas"), false);
    Platform::FrameLoop::Step(0.25F);
    // Made now, so that they listen.
    std::ignore = Varo::LoginManager();
    std::ignore = Varo::GameServerManager();
}

/// What the launch and the game read of what the answers left.
void ReadWhatWasLearnt() {
    std::ignore = Varo::cdnAddr() + Varo::noticeAddr() + Varo::questAddr();
    for (const WebMsgType type : Answered) {
        std::ignore = WebURLConfig::Instance().GetURL(type);
    }
}

}  // namespace
}  // namespace QL::Fuzz

/// The first byte picks the request, and the rest is the body of its answer.
void QL::Fuzz::TestInput(ByteView input) {
    static const bool s_Started = (Start(), true);
    std::ignore = s_Started;
    if (input.empty()) {
        return;
    }
    const WebMsgType type = Answered[input.front() % std::size(Answered)];
    VARO::WebManager::Instance().DispatchMessage(type, AsText(input.subspan(1)));
    ReadWhatWasLearnt();
    Platform::FrameLoop::Step(0.25F);
}
