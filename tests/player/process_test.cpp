/*
 * Runs the player on a scene whose entry component fails at once, and checks how it ends: by
 * time-out, by signal, or for want of a display. The shared scene gives a known error line, which
 * serves both as expected output and as the sign that the player is running.
 */
#include <csignal>

#include "desktop/file_preference_store.h"
#include "player/package_fixture.h"
#include "player/player_process.h"

namespace QL::Testing {
namespace {

using ::testing::MatchesRegex;

/// The entry component, whose log helper names no type, so that an error is logged at once.
constexpr std::string_view Failing = R"({"objects": [{"name": "Entry", "components": [
    {"type": "QL.GameEntryComponent", "fields": {"logHelperTypeName": "No.Such"}},
    {"type": "QL.SettingComponent"}]}]})";

constexpr std::string_view Error = "QL.FrameworkException: Can not find log helper type 'No.Such'.";

TEST(PlayerProcess, ATimeOutGivesStatusOneAndTheLastError) {
    const TempDirectory directory;
    const std::string package = PackageFiles{.scene = std::string(Failing)}.WriteFolder(directory);
    const PlayerProcess::Finished finished =
        RunPlayer({"--package", package, "--data", directory / "data", "--headless", "--until",
                   "handover", "--timeout", "0.2"});
    // Status 1 marks a launch that started and did not arrive; a refusal to start gives 2.
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.out, "");
    // The error appears twice: once when it is logged, and once more as the last error after the
    // time-out.
    EXPECT_EQ(finished.err,
              Platform::Format("error: {0}\n"
                               "ql-player: timed out after 0.2 s before the hand-over to "
                               "GameMode_Preload, in the stage (none)\n"
                               "ql-player: the last error: {0}\n",
                               Error));
}

TEST(PlayerProcess, ASignalQuitsCleanlyAndSavesWhatIsKept) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const TempDirectory directory;
        const std::string package =
            PackageFiles{.scene = std::string(Failing)}.WriteFolder(directory);
        PlayerProcess player({"--package", package, "--data", directory / "data", "--headless"});
        // Signalling before this line could reach a player that is still starting up.
        ASSERT_TRUE(player.AwaitError(Error));
        player.Signal(signal);
        const PlayerProcess::Finished finished = player.Wait();
        // SIGINT is 2, so 130 is expected, and SIGTERM is 15, so 143. Wait() reports the same
        // number for a process killed outright, so the saved files below are what show an orderly
        // end.
        EXPECT_EQ(finished.status, 128 + signal);
        EXPECT_EQ(finished.err, Platform::Format("error: {0}\n", Error));
        EXPECT_TRUE(directory.Read("data/PlayerSetting.dat"));
        EXPECT_TRUE(directory.Read("data/" + std::string(Desktop::FilePreferenceStore::FileName)));
    }
}

TEST(PlayerProcess, WithoutADisplayItSaysSoInOneLineAndNamesHeadless) {
    const TempDirectory directory;
    const std::string package = PackageFiles{.scene = std::string(Failing)}.WriteFolder(directory);
    // A video driver that SDL does not have stands for a machine without a display.
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "no-such-driver", 1), 0);  // NOLINT(concurrency-mt-unsafe)
    // The child receives the environment as it is at the spawn, so the variable has to be set
    // before this. Leaving out --headless is what makes the player ask for a display.
    const PlayerProcess::Finished finished =
        RunPlayer({"--package", package, "--data", directory / "data"});
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.out, "");
    EXPECT_THAT(finished.err, MatchesRegex("ql-player: there is no display to open a window on "
                                           "\\([^\n]*\\); --headless runs without one\n"));
}

}  // namespace
}  // namespace QL::Testing
