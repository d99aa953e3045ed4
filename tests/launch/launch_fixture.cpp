#include "launch_fixture.h"

#include <filesystem>

#include <openssl/evp.h>

#include "core/fsm/fsm_manager.h"
#include "desktop/file_preference_store.h"
#include "desktop/http_client.h"
#include "desktop/zip_archive_service.h"
#include "launch/launch_context.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/service.h"
#include "platform/ui/widgets.h"
#include "resource/resource_manager.h"
#include "shell/global_accessor.h"
#include "shell/launch_events.h"
#include "varo/publish_settings.h"

namespace Game {

std::string GameMode_Preload::s_Next;

void GameMode_Preload::OnEnter(QL::Procedure::ProcedureOwner& /*fsm*/) {}

void GameMode_Preload::OnUpdate(QL::Procedure::ProcedureOwner& fsm, float /*elapseSeconds*/,
                                float /*realElapseSeconds*/) {
    if (const std::string next = std::exchange(s_Next, {}); !next.empty()) {
        ChangeState(fsm, *QL::Platform::TypeRegistry::Find(next));
    }
}

QL_REGISTER_TYPE(GameMode_Preload);

}  // namespace Game

namespace QL::Testing {
namespace {

using namespace LaunchView;
using Platform::Format;

constexpr std::string_view ResourceRoot = "Assets/Works/Resource/";
constexpr std::array StepNames = {"InitRes", "GetWebInfo", "LoadDll", "HotUpdate",
                                  "Login",   "Auth",       "Done"};
constexpr std::array TrackedEvents = {
    "analstart", "analyzesucc", "resourcestart", "resourcefailed", "Loading",
    "agree",     "disagree",    "agreeUA",       "disagreeUA",     "startLoadAssemble"};

std::string SampleFile(const std::string& name) {
    return std::string(AsText(Platform::ReadFile(QL_SAMPLE_PATH "/" + name).value()));
}

std::string Quoted(bool value) {
    return value ? "true" : "false";
}

std::string SceneJson(const Launching::Scene& scene) {
    const std::string stages = scene.withStages
                                   ? R"("entryProcedureTypeName": "QL.GameModes.GameMode_Splash",
            "aotProcedureTypeNames": ["QL.GameModes.GameMode_Splash",
                "QL.GameModes.GameMode_InitRes", "QL.GameModes.GameMode_Privacy",
                "QL.GameModes.GameMode_AndroidPermission", "QL.GameModes.GameMode_GetWebInfo",
                "QL.GameModes.GameMode_Patch", "QL.GameModes.GameMode_LoadAssemblies"],
            "hotfixProcedureTypeNames": )" +
                                         scene.hotfixProcedureTypeNames
                                   : "";
    return R"({"objects": [
        {"name": "Entry", "components": [{"type": "QL.GameEntryComponent", "fields": {
            "editorResourceMode": )" +
           Quoted(scene.editorResourceMode) + R"(, "skipUpdate": )" + Quoted(scene.skipUpdate) +
           R"(, "hasInitPack": )" + Quoted(scene.hasInitPack) + R"(, "language": 7,
            "jsonHelperTypeName": "QL.DefaultJsonHelper",
            "compressionHelperTypeName": "QL.DefaultCompressionHelper"}}],
         "children": [{"name": "Modules", "components": [
            {"type": "QL.ProcedureComponent", "fields": {)" +
           stages + R"(}},
            {"type": "QL.ResourceComponent"}, {"type": "QL.DownloadComponent"},
            {"type": "QL.FileSystemComponent"}, {"type": "QL.SceneComponent"},
            {"type": "QL.FsmComponent"}, {"type": "QL.SettingComponent"},
            {"type": "QL.EventComponent"}, {"type": "QL.ObjectPoolComponent"},
            {"type": "QL.LocalizationComponent", "fields": {"languageVariants": [
                {"lang": 7, "variant": "cn"}, {"lang": 8, "variant": "tw"}]}}]}]},
        {"name": "Publish", "components": [{"type": "VARO.PublishComponent"}]},
        {"name": "LaunchView", "components": [{"type": "QL.LaunchView.LaunchView", "fields": {
            "configStepMsgs": )" +
           scene.configStepMsgs + R"(,
            "canvas": "LaunchView/Canvas", "bgRect": "LaunchView/Canvas/Background"}}],
         "children": [{"name": "Canvas", "components": [{"type": "QL.Platform.UI.Canvas"}],
            "children": [{"name": "Background", "components": [
                {"type": "QL.Platform.UI.Rectangle"},
                {"type": "QL.Platform.UI.Image",
                 "fields": {"nativeSize": {"x": 540, "y": 1280}}}]}]}]}]})";
}

std::string PathOf(const std::string& target) {
    return target.substr(0, target.find('?'));
}

}  // namespace

SigningKey::SigningKey() {
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EXPECT_EQ(EVP_PKEY_keygen_init(context), 1);
    EXPECT_EQ(EVP_PKEY_keygen(context, &key), 1);
    EVP_PKEY_CTX_free(context);
    m_Key = key;
}

SigningKey::~SigningKey() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_Key));
}

Bytes SigningKey::PublicKey() const {
    Bytes key(32);
    std::size_t length = key.size();
    EXPECT_EQ(EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(m_Key), key.data(), &length), 1);
    return key;
}

Bytes SigningKey::Sign(std::string_view code) const {
    Bytes image(AsBytes(code).begin(), AsBytes(code).end());
    Bytes signature(64);
    std::size_t length = signature.size();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EXPECT_EQ(EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(m_Key)),
              1);
    EXPECT_EQ(EVP_DigestSign(context, signature.data(), &length, image.data(), image.size()), 1);
    EVP_MD_CTX_free(context);
    image.insert(image.end(), signature.begin(), signature.end());
    return image;
}

int CodeLoader::LoadMetadataForAOTAssembly(ByteView code, Platform::HomologousImageMode mode) {
    calls.push_back(Format("metadata {0}{1}", AsText(code),
                           mode == Platform::HomologousImageMode::SuperSet ? "" : " consistent"));
    return AsText(code) == rejected ? 1 : 0;
}

void CodeLoader::LoadAssembly(ByteView code) {
    if (AsText(code) == rejected) {
        throw Platform::CodeLoadError("The module is broken.");
    }
    calls.push_back(Format("load {0}", AsText(code)));
}

Launching::Launching() {
    Platform::Application::GetEnvironment() = {
        .platform = Platform::Application::RuntimePlatform::Android,
        .identifier = "com.qv.mirefen.google",
        .version = "1.0",
        .streamingAssetsPath = directory / "package",
        .persistentDataPath = directory / "data",
        .codeSigningKey = key.PublicKey()};
    Platform::InstallService<Platform::IHttpClient>(Desktop::MakeHttpClient());
    Platform::InstallService<Platform::IArchiveService>(Desktop::MakeZipArchiveService());
    Platform::InstallService<Platform::IPreferenceStore>(
        std::make_unique<Desktop::FilePreferenceStore>(directory / "data"));
    auto codeLoader = std::make_unique<CodeLoader>();
    loader = codeLoader.get();
    Platform::InstallService<Platform::ICodeLoader>(std::move(codeLoader));

    auto& settings = VARO::GetPublishSettings();
    settings = std::any_cast<VARO::PublishSettings>(
        Platform::FromJsonText(Platform::TypeOf<VARO::PublishSettings>(),
                               SampleFile("publish_settings.json"), {.rejectUnknownKeys = true}));
    // Each event under its own name, so that the calls tell them apart.
    settings.attribution.EventTokens.clear();
    for (const char* name : TrackedEvents) {
        settings.attribution.EventTokens.emplace(name, name);
    }
    Install(Signed());
}

void Launching::TearDown() {
    Platform::Application::Quit();
    Platform::FrameLoop::Step(0);
}

Launching::Content Launching::Signed() const {
    return {.files = {{"AotDlls/Aot.bytes", key.Sign("aot")},
                      {"HotfixDlls/Game.bytes", key.Sign("game")}}};
}

Sample::ContentSource Launching::VersionOf(const Content& content) {
    using Resource::LoadType;
    Sample::Files panels;
    for (const char* name :
         {"AlertPanel", "AndroidPermissionInfo", "GotoSettingsInfo", "RepairPanel"}) {
        const std::string path = Format("Prefab/Panel/{0}.prefab", name);
        panels[std::string(ResourceRoot) + path] = ToBytes(SampleFile("content/" + path));
    }
    const std::string launchContent =
        content.launchContent.value_or(SampleFile("content/Prefab/Panel/LaunchContent.prefab"));
    if (!launchContent.empty()) {
        panels[std::string(ResourceRoot) + "Prefab/Panel/LaunchContent.prefab"] =
            ToBytes(launchContent);
    }
    std::map<std::string, Bytes> binaries = content.files;
    binaries["Config/DllConfig.json"] = ToBytes(content.dllConfig);
    Bytes table = ToBytes(Format("table {0}", content.number));
    const Bytes noise = Noise(content.tableSize);
    table.insert(table.end(), noise.begin(), noise.end());
    binaries["Data/table.bytes"] = table;

    Sample::ContentSource version{.nativeVersion = "1.0", .resourceVersion = content.number};
    version.resources.push_back(
        {.name = "panels", .loadType = LoadType::LoadFromFile, .assets = panels});
    for (const auto& [name, bytes] : binaries) {
        std::string resourceName = name;
        std::ranges::replace_if(resourceName, [](char c) { return c == '/' || c == '.'; }, '_');
        version.resources.push_back({.name = resourceName,
                                     .loadType = LoadType::LoadFromBinary,
                                     .assets = {{std::string(ResourceRoot) + name, bytes}}});
    }
    return version;
}

void Launching::Install(const Content& content) const {
    std::filesystem::remove_all(directory / "package");
    Sample::WriteFiles(Sample::Content(VersionOf(content)).PackageFiles(), directory / "package");
}

void Launching::Publish(const Content& content) {
    const std::scoped_lock lock(m_Mutex);
    m_Published.clear();
    for (auto& [name, bytes] : Sample::Content(VersionOf(content)).CdnFiles()) {
        m_Published["/Android/" + name] = std::move(bytes);
    }
}

void Launching::Serve(HttpCall& call) {
    std::unique_lock lock(m_Mutex);
    const auto found = m_Published.find(call.target);
    const auto file = found != m_Published.end() ? std::optional(found->second) : std::nullopt;
    lock.unlock();
    file ? call.ReplyWithFile(AsText(*file)) : call.Reply(404, "Not found");
}

void Launching::Launch(const Scene& scene) {
    if (!service) {
        service = std::make_unique<Sample::AccountService>(Sample::AccountService::Options{
            .cdnUrl = cdnAddress.value_or(cdn.Url()),
            .intercept = [this](const Sample::AccountService::Request& request) {
                const std::scoped_lock lock(m_Mutex);
                m_ServiceRequests.push_back(PathOf(request.target));
                return std::optional<Sample::AccountService::Reply>();
            }});
        VARO::GetPublishSettings().accountService.lan = service->Url();
    }
    Platform::LoadLaunchScene("Launch", SceneJson(scene));
    NoteLaunchEvents();
}

void Launching::NoteLaunchEvents() {
    if (!m_NoteHandlers.empty()) {
        return;
    }
    const auto note =
        [this]<class Record>(const std::function<std::string(const Record&)>& describe) {
            Event::GameEventHandler handler = [this, describe](const std::any&,
                                                               Event::GameEventArgs& e) {
                launchEvents.push_back(describe(static_cast<const Record&>(e)));
            };
            _G::Event()->Subscribe(Record::s_EventId, handler);
            m_NoteHandlers.emplace_back(Record::s_EventId, handler);
        };
    note.operator()<Evt_LoadLaunchViewContent>([](const auto&) { return "load content"; });
    note.operator()<Evt_OnLaunchStep>([](const Evt_OnLaunchStep& e) {
        return Format("step {0}{1}", StepNames.at(static_cast<std::size_t>(e.Step)),
                      e.NeedDestroy ? " and destroy" : "");
    });
    note.operator()<Evt_OnLoadingProgress>([](const Evt_OnLoadingProgress& e) {
        return Format("progress {0} {1} {2}", e.Msg, e.Current, e.Total);
    });
    note.operator()<Evt_OnShowAndroidPermission>(
        [](const auto&) { return "explain the permission"; });
    note.operator()<Evt_OnShowGotoSettings>([](const auto&) { return "go to the settings"; });
    note.operator()<Evt_OnGetPermission>([](const auto&) { return "permission granted"; });
}

void Launching::NoteStage() {
    const std::string stage = CurrentStage();
    if (!stage.empty() && (stages.empty() || stages.back() != stage)) {
        stages.push_back(stage);
    }
}

void Launching::Follow(const std::function<bool()>& isDone) {
    RunUntil([&] {
        NoteStage();
        return isDone();
    });
}

void Launching::FollowTo(std::string_view stage) {
    Follow([&] { return CurrentStage() == stage; });
}

std::string Launching::CurrentStage() {
    auto* machines = _G::Fsm();
    const auto* machine = machines ? machines->GetFsm<Procedure::IProcedureManager>() : nullptr;
    if (!machine || !machine->IsRunning()) {
        return {};
    }
    const std::string_view name = machine->CurrentStateName();
    return std::string(name.substr(name.rfind('.') + 1));
}

Procedure::ProcedureOwner& Launching::Machine() {
    auto* machine = _G::Fsm()->GetFsm<Procedure::IProcedureManager>();
    if (!machine) {
        throw std::logic_error("The launch has no machine.");
    }
    return *machine;
}

void Launching::OpenResources() {
    auto& resources = *Launch::SystemResourceManager();
    bool isInitialized = false;
    const Event::GameEventHandler handler = [&](const std::any&, Event::GameEventArgs&) {
        isInitialized = true;
    };
    _G::Event()->Subscribe(Resource::Evt_VersionListInitialized::s_EventId, handler);
    resources.SetVariantRules({{{"cn", "tw"}, "cn"}});
    resources.InitVersionList(false);
    RunUntil([&] { return isInitialized; });
    _G::Event()->Unsubscribe(Resource::Evt_VersionListInitialized::s_EventId, handler);
    resources.CheckAndCleanupSandbox();
    resources.InitResourceLoader();
}

Trace Launching::TakeTracked() {
    Trace tracked;
    for (const std::string& call : phone.TakeCalls()) {
        if (call.starts_with("attribution ") && !call.starts_with("attribution start ")) {
            const auto name = call.substr(12);
            tracked.push_back(name.substr(0, name.find(' ')));
        }
    }
    return tracked;
}

Trace Launching::TakeCdnRequests() {
    Trace names = cdn.TakeRequests();
    for (std::string& name : names) {
        name.erase(0, std::string_view("/Android/").size());
    }
    return names;
}

Trace Launching::TakeServiceRequests() {
    const std::scoped_lock lock(m_Mutex);
    return std::exchange(m_ServiceRequests, {});
}

void Launching::Press(std::string_view path) {
    Platform::SceneObject* object = Platform::SceneObject::Find(path);
    auto* button = object ? object->GetComponent<Platform::UI::Button>() : nullptr;
    if (!button) {
        throw std::logic_error(Format("There is no button at '{0}'.", path));
    }
    EXPECT_TRUE(button->Press()) << path;
}

std::string Launching::TextAt(std::string_view path) {
    const Platform::SceneObject* object = Platform::SceneObject::Find(path);
    const auto* text = object ? object->GetComponent<Platform::UI::Text>() : nullptr;
    return text ? text->Value() : "(none)";
}

}  // namespace QL::Testing
