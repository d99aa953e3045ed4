#include "base/framework_log.h"

#include "base/system_console_writer.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using Platform::Console::Severity;

TEST(FrameworkLog, IsSilentWithoutAHelperAndRoutesLevelsWithTheDefaultOne) {
    FrameworkLog::Fatal("{7} is not even formatted", 1);

    FrameworkLog::SetLogHelper(std::make_shared<DefaultLogHelper>());
    Log::Res("{0} of {1}", 1, "two");
    Log::Info(42);
    Log::Warning("{0} alone is no format");
    Log::Error("{0:x2}", 10);
    EXPECT_FAILS(Log::Fatal("boom"), "boom");
    EXPECT_THAT(TakeLog(Severity::Log), ElementsAre("1 of two", "42"));
    EXPECT_THAT(TakeLog(Severity::Warning), ElementsAre("{0} alone is no format"));
    EXPECT_THAT(TakeErrors(), ElementsAre("0a"));
}

TEST(SystemConsoleWriter, MakesOneColouredEntryPerText) {
    const SystemConsoleWriter writer;
    writer.WriteLine("abc");
    writer.Write('c');
    writer.Write(std::optional<std::string>());
    EXPECT_THAT(TakeLog(Severity::Log),
                ElementsAre("<color=#00AADD>abc</color>", "<color=#00AADD></color>"));
}

}  // namespace
}  // namespace QL::Testing
