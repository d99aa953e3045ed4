/*
 * Follows messages from the logging calls to the installed helper, and from there to the console
 * or a list. DefaultLogHelper sorts them by severity and throws on a fatal one, while another
 * helper may treat each level as it likes. The console writer is tested on its own at the end.
 */
#include "base/framework_log.h"

#include "base/system_console_writer.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using Platform::Console::Severity;

TEST(FrameworkLog, IsSilentWithoutAHelperAndRoutesLevelsWithTheDefaultOne) {
    // Index 7 has no argument, so formatting this text would fail.
    FrameworkLog::Fatal("{7} is not even formatted", 1);

    FrameworkLog::SetLogHelper(std::make_shared<DefaultLogHelper>());
    Log::Res("{0} of {1}", 1, "two");
    Log::Info(42);
    // A lone argument is taken as finished text, so its braces stay.
    Log::Warning("{0} alone is no format");
    Log::Error("{0:x2}", 10);
    EXPECT_FAILS(Log::Fatal("boom"), "boom");
    EXPECT_THAT(TakeLog(Severity::Log), ElementsAre("1 of two", "42"));
    EXPECT_THAT(TakeLog(Severity::Warning), ElementsAre("{0} alone is no format"));
    // Taken after the fatal call, which shows that the thrown message left no error entry as well.
    EXPECT_THAT(TakeErrors(), ElementsAre("0a"));
}

struct NotingHelper final : ILogHelper {
    void Log(FrameworkLogLevel level, std::string_view message) override {
        // message is a view, so the entry keeps a copy of the text.
        entries.emplace_back(level, message);
    }

    std::vector<std::pair<FrameworkLogLevel, std::string>> entries;
};

TEST(FrameworkLog, HandsEachLevelToAHelperOfTheGamesOwn) {
    using enum FrameworkLogLevel;
    const auto helper = std::make_shared<NotingHelper>();
    FrameworkLog::SetLogHelper(helper);
    Log::Res("{0}/{1}", "Asset", 2);
    FrameworkLog::Debug("d");
    Log::Info(1.5);
    FrameworkLog::Warning("{0:D3}", 7);
    Log::Error("e");
    Log::Fatal("{0} is no exception here", "Fatal");
    EXPECT_THAT(helper->entries,
                ElementsAre(std::pair(Debug, "Asset/2"), std::pair(Debug, "d"),
                            std::pair(Info, "1.5"), std::pair(Warning, "007"),
                            std::pair(Error, "e"), std::pair(Fatal, "Fatal is no exception here")));
    EXPECT_THAT(TakeLog(Severity::Log), ElementsAre());

    FrameworkLog::SetLogHelper(nullptr);
    Log::Error("e");
    // The test's own pointer keeps the helper alive, and the unchanged count shows that messages
    // no longer reach it.
    EXPECT_EQ(helper->entries.size(), 6U);
}

TEST(SystemConsoleWriter, MakesOneColouredEntryPerText) {
    const SystemConsoleWriter writer;
    writer.WriteLine("abc");
    writer.Write('c');
    // Three calls give two entries: the single character makes none, and an empty optional is
    // written as empty text.
    writer.Write(std::optional<std::string>());
    EXPECT_THAT(TakeLog(Severity::Log),
                ElementsAre("<color=#00AADD>abc</color>", "<color=#00AADD></color>"));
}

}  // namespace
}  // namespace QL::Testing
