#include "sample/sample_launch.h"

namespace QL::Testing {
namespace {

/// Whether `text` holds the lines in their order, with anything between.
::testing::AssertionResult HoldsInOrder(const std::string& text,
                                        const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line + "\n", at);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "no \"" << line << "\" in its place in\n"
                                                 << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// The stage is in the game's code alone: the launch scene names only GameMode_Preload.
TEST_F(SampleLaunch, TheGameAddsAStageOfItsOwnAndEndsTheLaunchFromThere) {
    const std::vector<std::string> order = {
        "Loaded the texts, the credits and the main scene.",
        "The game's own stage SampleGame.GameMode_Main has begun.", "The launch is done."};
    const auto updated = Run();
    EXPECT_EQ(updated.status, 0) << updated.err;
    EXPECT_THAT(updated.out, HasSubstr("build 2, has taken over"));
    EXPECT_TRUE(HoldsInOrder(updated.out, order));
}

}  // namespace
}  // namespace QL::Testing
