#include <csignal>

#include "desktop/file_preference_store.h"
#include "player/package_fixture.h"
#include "player/player_process.h"

namespace QL::Testing {
namespace {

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
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.out, "");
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
        PlayerProcess player({"--package", package, "--data", directory / "data"});
        ASSERT_TRUE(player.AwaitError("there is no window yet"));
        player.Signal(signal);
        const PlayerProcess::Finished finished = player.Wait();
        EXPECT_EQ(finished.status, 128 + signal);
        EXPECT_EQ(finished.err,
                  Platform::Format("error: {0}\n"
                                   "ql-player: there is no window yet, so this runs as with "
                                   "--headless\n",
                                   Error));
        EXPECT_TRUE(directory.Read("data/PlayerSetting.dat"));
        EXPECT_TRUE(directory.Read("data/" + std::string(Desktop::FilePreferenceStore::FileName)));
    }
}

}  // namespace
}  // namespace QL::Testing
