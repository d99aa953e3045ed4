#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "faults/fault_support.h"
#include "platform/runtime/json.h"
#include "sample/services.h"
#include "support/checks.h"
#include "support/temp_directory.h"

// An account service that writes null for the values that it has none of: the launch goes on to
// its Done step as it would with those values.
namespace QL::Testing {
namespace {

using ::testing::Not;

/// The sample's account service behind a front that answers as the service does, with the fields
/// of `nulls` made null in the content of the answers to their paths.
class NullingFront {
public:
    using Nulls = std::map<std::string, std::vector<std::string>, std::less<>>;

    NullingFront(std::string behind, Nulls nulls)
        : m_Nulls(std::move(nulls)),
          m_Front(std::move(behind), [this](const std::string& path, Platform::Json answer) {
              Rewrite(path, answer);
              return answer.dump();
          }) {}

    [[nodiscard]] std::string Url() const { return m_Front.Url(); }

    /// The paths whose answers had their fields made null, in order. Any thread may call.
    [[nodiscard]] Trace Nulled() const {
        const std::scoped_lock lock(m_Mutex);
        return m_Nulled;
    }

private:
    void Rewrite(const std::string& path, Platform::Json& answer) {
        const auto nulls = m_Nulls.find(path);
        if (nulls == m_Nulls.end() || !answer.is_object() || answer.value("code", -1) != 0 ||
            !answer.contains("content")) {
            return;
        }
        for (const std::string& field : nulls->second) {
            answer["content"].at(field) = nullptr;
        }
        const std::scoped_lock lock(m_Mutex);
        m_Nulled.push_back(path);
    }

    const Nulls m_Nulls;
    mutable std::mutex m_Mutex;
    Trace m_Nulled;
    /// Last, so that it stops serving first.
    AccountFront m_Front;
};

TEST(NullAnswer, NullsInTheStartUpInformationAndTheGuestLoginLeaveTheLaunchToItsEnd) {
    const Sample::SampleServices services{{.cdnRoot = FirstCdn}};
    const NullingFront front(services.AccountUrl(), {{"/version", {"notice", "qaurl", "update"}},
                                                     {"/yomb/guest/login", {"secret"}}});
    const TempDirectory directory;
    const auto launch = LaunchPlayer(directory / "data", front.Url(), {}, 60, {}, "done");
    EXPECT_EQ(launch.status, 0) << launch.out << launch.err;
    EXPECT_THAT(launch.err, Not(HasSubstr("error")));
    for (const char* line : {HandedOver.data(), "Logged in as the guest user",
                             "The game server says: ", "The launch is done."}) {
        EXPECT_THAT(launch.out, HasSubstr(line));
    }
    EXPECT_THAT(front.Nulled(), ElementsAre("/version", "/yomb/guest/login"));
}

}  // namespace
}  // namespace QL::Testing
