#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/event_manager.h"
#include "core/procedure_manager.h"
#include "launch/game_stage_base.h"
#include "platform/services/code_loader.h"
#include "sample/account_service.h"
#include "sample/content_builder.h"
#include "support/checks.h"
#include "support/http_server.h"
#include "support/phone.h"
#include "support/temp_directory.h"

namespace Game {

/// The game's first stage, which the launch hands over to.
class GameMode_Preload final : public QL::GameModes::GameStageBase {
public:
    /// The full name of a stage to change to in the next update, once.
    static std::string s_Next;

private:
    void OnEnter(QL::Procedure::ProcedureOwner& fsm) override;
    void OnUpdate(QL::Procedure::ProcedureOwner& fsm, float elapseSeconds,
                  float realElapseSeconds) override;
};

}  // namespace Game

namespace QL::Testing {

/// Names a case of a parameterised test by its field `name`.
inline constexpr auto CaseName = [](const auto& info) { return info.param.name; };

/// A key pair for signing code images.
class SigningKey {
public:
    SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;
    ~SigningKey();

    [[nodiscard]] Bytes PublicKey() const;

    /// The code followed by its signature.
    [[nodiscard]] Bytes Sign(std::string_view code) const;

private:
    void* m_Key = nullptr;
};

/// Notes what it is given, as "metadata <code>" and "load <code>". It refuses to load the code
/// `rejected`, as the runtime refuses a broken module.
class CodeLoader final : public Platform::ICodeLoader {
public:
    int LoadMetadataForAOTAssembly(ByteView code, Platform::HomologousImageMode mode) override;
    void LoadAssembly(ByteView code) override;

    Trace calls;
    /// A supplement of this text is refused, and a module of it fails to load.
    std::string rejected;
};

/// A phone with a package, a data directory, a CDN and the account service, on which the launch
/// scene runs: the entry component and the module components, the publishing layer and the
/// launch screen.
class Launching : public ::testing::Test {
public:
    /// What goes into the package or onto the CDN.
    struct Content {
        int number = 1;
        /// Of "Data/table.bytes", which holds the number and then noise.
        std::size_t tableSize = 0;
        std::string dllConfig = R"({"AotDllNames": ["Aot"], "HotfixDllNames": ["Game"]})";
        /// By their names under "Assets/Works/Resource/".
        std::map<std::string, Bytes> files;
        /// Replaces the sample's launch screen.
        std::optional<std::string> launchContent;
    };

    struct Scene {
        bool editorResourceMode = false;
        bool skipUpdate = true;
        bool hasInitPack = false;
        /// Without them no stage starts, and the test drives the resource module itself.
        bool withStages = true;
        std::string configStepMsgs = DefaultSteps;
        std::string hotfixProcedureTypeNames = R"(["Game.GameMode_Preload"])";
    };

    static constexpr const char* DefaultSteps = R"([{"step": 0, "desc": "InitRes"},
        {"step": 1, "desc": "GetWebInfo"}, {"step": 2, "desc": "LoadDll"},
        {"step": 3, "desc": "HotUpdate"}, {"step": 4, "desc": "Login"}])";

protected:
    Launching();
    void TearDown() override;

    /// "Aot" and "Game", signed.
    [[nodiscard]] Content Signed() const;
    [[nodiscard]] static Sample::ContentSource VersionOf(const Content& content);

    void Install(const Content& content) const;
    void Publish(const Content& content);

    /// Loads the launch scene. Its first frame has not run yet.
    void Launch(const Scene& scene);
    void Launch() { Launch(Scene()); }

    /// Steps frames until `isDone`, noting each stage that is current at the end of a frame.
    void Follow(const std::function<bool()>& isDone);
    void FollowTo(std::string_view stage);

    /// The current stage's class name without its namespace; empty before the launch starts.
    [[nodiscard]] static std::string CurrentStage();

    [[nodiscard]] static Procedure::ProcedureOwner& Machine();

    /// Without stages: what GameMode_InitRes would do, as far as the tables.
    static void OpenResources();

    /// The analytics events sent since the last call, by name.
    [[nodiscard]] Trace TakeTracked();

    /// The targets that the CDN was asked for, without the platform's folder.
    [[nodiscard]] Trace TakeCdnRequests();

    /// What the account service was asked, by path.
    [[nodiscard]] Trace TakeServiceRequests();

    /// The launch events in the order they were delivered.
    [[nodiscard]] Trace TakeLaunchEvents() { return std::exchange(launchEvents, {}); }

    /// Presses the button of the object at `path`.
    static void Press(std::string_view path);

    [[nodiscard]] static std::string TextAt(std::string_view path);

    TempDirectory directory;
    Phone& phone = Phone::Install();
    SigningKey key;
    CodeLoader* loader = nullptr;
    Trace stages;
    Trace launchEvents;

private:
    void Serve(HttpCall& call);
    void NoteLaunchEvents();
    void NoteStage();

    std::vector<std::pair<int, Event::GameEventHandler>> m_NoteHandlers;
    std::mutex m_Mutex;
    Sample::Files m_Published;
    Trace m_ServiceRequests;

protected:
    /// Declared last, and so stopped first.
    HttpServer cdn{[this](HttpCall& call) { Serve(call); }};
    /// Made by the first launch, to tell the client `cdnAddress`: by default the CDN's.
    std::optional<std::string> cdnAddress;
    std::unique_ptr<Sample::AccountService> service;
};

}  // namespace QL::Testing
