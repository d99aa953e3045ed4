#include <future>
#include <map>
#include <mutex>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "faults/fault_support.h"
#include "platform/runtime/json.h"
#include "sample/services.h"
#include "support/checks.h"
#include "support/http_server.h"
#include "support/temp_directory.h"

// An account service that writes null for the values that it has none of: the launch goes on to
// its Done step as it would with those values.
namespace QL::Testing {
namespace {

using ::testing::Not;

/// The sample's account service behind a front that answers as the service does, with the fields
/// of `nulls` made null in the content of the answers to their paths. The start-up information
/// names the front as the host of every later request, so that it sees those too.
class NullingFront {
public:
    using Nulls = std::map<std::string, std::vector<std::string>, std::less<>>;

    NullingFront(std::string behind, Nulls nulls)
        : m_Behind(std::move(behind)),
          m_Nulls(std::move(nulls)),
          m_Server([this](HttpCall& call) { Serve(call); }) {
        m_Url.set_value(m_Server.Url());
    }

    [[nodiscard]] std::string Url() const { return m_Server.Url(); }

    /// The paths whose answers had their fields made null, in order. Any thread may call.
    [[nodiscard]] Trace Nulled() const {
        const std::scoped_lock lock(m_Mutex);
        return m_Nulled;
    }

private:
    void Serve(HttpCall& call) {
        httplib::Client client(m_Behind);
        const auto answer = client.Post(call.target, call.body, call.Header("Content-Type"));
        if (!answer) {
            call.Reply(502, "The account service did not answer.");
            return;
        }
        Platform::Json body = Platform::Json::parse(answer->body, nullptr, false);
        if (body.is_object() && body.value("code", -1) == 0 && body.contains("content")) {
            Rewrite(call.target, body.at("content"));
        }
        call.Reply(answer->status, body.is_discarded() ? answer->body : body.dump(),
                   "Content-Type: application/json\r\n");
    }

    void Rewrite(const std::string& path, Platform::Json& content) {
        if (path == "/version") {
            const std::shared_future<std::string> address = m_Address;
            content["url"] = content["active"] = address.get();
        }
        const auto nulls = m_Nulls.find(path);
        if (nulls == m_Nulls.end()) {
            return;
        }
        for (const std::string& field : nulls->second) {
            content.at(field) = nullptr;
        }
        const std::scoped_lock lock(m_Mutex);
        m_Nulled.push_back(path);
    }

    const std::string m_Behind;
    const Nulls m_Nulls;
    /// Known once the server is, which may already be serving.
    std::promise<std::string> m_Url;
    const std::shared_future<std::string> m_Address = m_Url.get_future().share();
    mutable std::mutex m_Mutex;
    Trace m_Nulled;
    HttpServer m_Server;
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
