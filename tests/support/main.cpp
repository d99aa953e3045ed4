/*
 * Runs the one test chosen for this process with the console captured, and turns each error still
 * logged when the test ends into a failure.
 */
#include "support/checks.h"

namespace {

/// Hooks and forgotten tasks log their failures instead of throwing them; none may go unnoticed.
class UnclaimedErrors final : public testing::EmptyTestEventListener {
    // A test that expects errors has to take them before it ends.
    void OnTestEnd(const testing::TestInfo& /*test*/) override {
        for (const std::string& error : QL::Testing::TakeErrors()) {
            ADD_FAILURE() << "An error was logged: " << error;
        }
    }
};

class OneTestPerProcess final : public testing::Environment {
    void SetUp() override {
        ASSERT_LE(testing::UnitTest::GetInstance()->test_to_run_count(), 1)
            << "Each test needs a process of its own: use ./dev test, or --gtest_filter.";
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // GoogleTest owns and deletes this object and the listener below.
    testing::AddGlobalTestEnvironment(new OneTestPerProcess);
    testing::UnitTest::GetInstance()->listeners().Append(new UnclaimedErrors);
    QL::Testing::CaptureConsole();
    return RUN_ALL_TESTS();
}
