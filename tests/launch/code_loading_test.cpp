#include "launch/load_assemblies_stage.h"
#include "launch_fixture.h"
#include "platform/runtime/composite_format.h"
#include "platform/scene/application.h"
#include "platform/services/service.h"
#include "shell/global_accessor.h"

namespace QL::Testing {
namespace {

using ::testing::HasSubstr;

/// What a device says of a code file that its package's key did not sign, whole: it has to tell a
/// studio what happened and what to do.
std::string NotSigned(std::string_view file) {
    return Platform::Format(
        "'{0}' is not signed by the key that this package trusts, or was changed since it was "
        "signed, so none of the game's code is run. Publish code signed with the key that the "
        "package was built with, or a package that trusts the new key.",
        file);
}

/// Steps on until an error has been logged, and a few frames more; answers all that were.
Trace ErrorsOnceSettled() {
    Trace errors;
    RunUntil([&] {
        for (std::string& error : TakeErrors()) {
            errors.push_back(std::move(error));
        }
        return !errors.empty();
    });
    StepFrames(10);
    for (std::string& error : TakeErrors()) {
        errors.push_back(std::move(error));
    }
    return errors;
}

struct OrderCase {
    friend void PrintTo(const OrderCase& self, std::ostream* os) { *os << self.name; }

    std::string name;
    std::string dllConfig;
    std::vector<std::string> files;
    Trace calls;
};

class CodeOrder : public Launching, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(CodeOrder, TheSupplementsComeFirstEachListInItsOrderAndThenTheGameTakesOver) {
    const auto& [name, dllConfig, files, calls] = GetParam();
    Content content{.dllConfig = dllConfig};
    for (const std::string& file : files) {
        content.files[file] = key.Sign(file.substr(file.find('/') + 1));
    }
    Install(content);
    Launch();
    FollowTo("GameMode_Preload");
    EXPECT_EQ(loader->calls, calls);
    EXPECT_THAT(TakeTracked(), ::testing::Contains("startLoadAssemble").Times(2));
}

INSTANTIATE_TEST_SUITE_P(
    , CodeOrder,
    ::testing::Values(
        OrderCase{
            .name = "TwoOfEach",
            .dllConfig = R"({"AotDllNames": ["B", "A"], "HotfixDllNames": ["G2", "G1"],
                                   "Other": 1})",
            .files = {"AotDlls/A.bytes", "AotDlls/B.bytes", "HotfixDlls/G1.bytes",
                      "HotfixDlls/G2.bytes"},
            .calls = {"metadata B.bytes", "metadata A.bytes", "load G2.bytes", "load G1.bytes"}},
        OrderCase{.name = "None",
                  .dllConfig = R"({"AotDllNames": [], "HotfixDllNames": []})",
                  .files = {}}),
    CaseName);

TEST_F(Launching, TheGamesCodeMaySupplementMoreMetadataWithTheSameChecks) {
    Content content = Signed();
    content.files["AotDlls/More.bytes"] = key.Sign("more");
    content.files["AotDlls/Bad.bytes"] = Noise(200);
    Install(content);
    Launch();
    FollowTo("GameMode_Preload");
    auto& stage = *_G::Procedure()->GetProcedure<GameModes::GameMode_LoadAssemblies>();
    Await(stage.LoadMetadataForAOTAssemblies({"More", "Aot"}));
    EXPECT_FAILS(Await(stage.LoadMetadataForAOTAssemblies({"More", "Bad"})),
                 NotSigned("AotDlls/Bad.bytes"));
    EXPECT_THAT(loader->calls,
                ElementsAre("metadata aot", "load game", "metadata more", "metadata aot"));
}

TEST_F(Launching, ASupplementThatIsRefusedIsToldAndTheLoadGoesOn) {
    loader->rejected = "aot";
    Launch();
    FollowTo("GameMode_Preload");
    EXPECT_THAT(loader->calls, ElementsAre("metadata aot", "load game"));
    EXPECT_THAT(
        TakeLog(Platform::Console::Severity::Warning),
        ::testing::Contains(HasSubstr("The metadata of 'AotDlls/Aot.bytes' was not taken")));
}

struct FailureCase {
    friend void PrintTo(const FailureCase& self, std::ostream* os) { *os << self.name; }

    std::string name;
    /// Spoils the launch. A loader that it removes it sets to null.
    std::function<void(Launching::Content& content, CodeLoader*& loader)> spoil;
    std::string error;
    Trace calls;
};

class CodeFailure : public Launching, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CodeFailure, IsReportedOnceNamingTheFileAndLeavesTheLaunchWaitingWithNothingRun) {
    const auto& [name, spoil, error, calls] = GetParam();
    Content content = Signed();
    spoil(content, loader);
    Install(content);
    Launch();
    FollowTo("GameMode_LoadAssemblies");
    EXPECT_THAT(ErrorsOnceSettled(), ElementsAre(HasSubstr(error)));
    EXPECT_EQ(CurrentStage(), "GameMode_LoadAssemblies");
    EXPECT_EQ(loader ? loader->calls : Trace(), calls);
}

const SigningKey& OtherKey() {
    static const auto& s_Key = *new SigningKey;
    return s_Key;
}

INSTANTIATE_TEST_SUITE_P(
    , CodeFailure,
    ::testing::Values(
        FailureCase{"NoJson", [](auto& content, auto&) { content.dllConfig = "{\"AotDllNames\""; },
                    "'Config/DllConfig.json' is invalid: "},
        FailureCase{"NoList",
                    [](auto& content, auto&) { content.dllConfig = R"({"AotDllNames": []})"; },
                    "'Config/DllConfig.json' has no 'HotfixDllNames'."},
        FailureCase{"NoConfig",
                    [](auto& content, auto&) { content.dllConfig = R"({"AotDllNames": 7})"; },
                    "'Config/DllConfig.json' is invalid: "},
        FailureCase{"NoFile",
                    [](auto& content, auto&) { content.files.erase("HotfixDlls/Game.bytes"); },
                    "HotfixDlls/Game.bytes"},
        FailureCase{
            "NoKey",
            [](auto&, auto&) { Platform::Application::GetEnvironment().codeSigningKey.clear(); },
            "'AotDlls/Aot.bytes' can not be checked: there is no code signing key."},
        FailureCase{"NoLoader",
                    [](auto&, auto*& loader) {
                        Platform::InstallService<Platform::ICodeLoader>(nullptr);
                        loader = nullptr;
                    },
                    "'AotDlls/Aot.bytes' can not be loaded: there is no code loader."},
        FailureCase{
            "Unsigned",
            [](auto& content, auto&) { content.files["HotfixDlls/Game.bytes"] = Noise(200); },
            NotSigned("HotfixDlls/Game.bytes")},
        FailureCase{"Tampered",
                    [](auto& content, auto&) { content.files["HotfixDlls/Game.bytes"][0] ^= 1; },
                    NotSigned("HotfixDlls/Game.bytes")},
        FailureCase{"OtherKey",
                    [](auto& content, auto&) {
                        content.files["AotDlls/Aot.bytes"] = OtherKey().Sign("aot");
                    },
                    NotSigned("AotDlls/Aot.bytes")},
        FailureCase{"Rejected",
                    [](auto&, auto* loader) { loader->rejected = "game"; },
                    "'HotfixDlls/Game.bytes' was not loaded: The module is broken.",
                    {"metadata aot"}}),
    CaseName);

struct HandOverCase {
    friend void PrintTo(const HandOverCase& self, std::ostream* os) { *os << self.name; }

    std::string name;
    std::string hotfixProcedureTypeNames;
    std::string error;
    /// How often the hand-over has been told: before its failure, or not.
    int tracked = 0;
};

class HandOver : public Launching, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOver, ThatFailsIsReportedOnceAndNotTriedAgain) {
    const auto& [name, hotfixProcedureTypeNames, error, tracked] = GetParam();
    Launch({.hotfixProcedureTypeNames = hotfixProcedureTypeNames});
    FollowTo("GameMode_LoadAssemblies");
    EXPECT_THAT(ErrorsOnceSettled(), ElementsAre(HasSubstr(error)));
    EXPECT_EQ(CurrentStage(), "GameMode_LoadAssemblies");
    EXPECT_THAT(TakeTracked(), ::testing::Contains("startLoadAssemble").Times(tracked));
}

INSTANTIATE_TEST_SUITE_P(
    , HandOver,
    ::testing::Values(HandOverCase{"NoPreload", "[]",
                                   "Change Procedure Failed. LoadAssembly->Preload", 2},
                      HandOverCase{"UnknownStage", R"(["Game.GameMode_Preload", "Game.Missing"])",
                                   "FSM states is invalid.", 1}),
    CaseName);

}  // namespace
}  // namespace QL::Testing
