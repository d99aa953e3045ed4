/*
 * Runs the sample's account service, CDN and game server inside the test and talks to them as a
 * client would, over HTTP and a web socket. The fixture starts them on a temporary CDN folder with
 * one small file, and each test takes the addresses from the services object. The test of the
 * port's text needs no server and stands apart from the fixture.
 */
#include "sample/services.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/framework_entry.h"
#include "core/network/network_manager.h"
#include "desktop/web_socket_service.h"
#include "platform/services/service.h"
#include "sample/game/protocol.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

using Json = nlohmann::json;

class Services : public ::testing::Test {
protected:
    // Each digit equals its offset, so a range's body shows where it began.
    Services() { cdn.Write("Android/ResManifest.dat", ToBytes("0123456789")); }

    [[nodiscard]] Json Ask(const std::string& path, const httplib::Params& form) const {
        httplib::Client client(services.AccountUrl());
        const auto answer = client.Post(path, form);
        EXPECT_TRUE(answer && answer->status == 200) << path;
        // Without an answer the result is a null value, on which the caller's at() throws.
        return answer ? Json::parse(answer->body) : Json();
    }

    // Declared before `services`, which takes its path, and so removed only after they are
    // destroyed.
    TempDirectory cdn;
    Sample::SampleServices services{{.cdnRoot = cdn.Path()}};
};

TEST_F(Services, TheStartUpInformationAndTheLoginLeadToTheCdnAndTheGameServer) {
    const Json info =
        Ask("/version", {{"bundleId", "com.qv.mirefen.google"}, {"enKey", ""}, {"build", "0"}});
    EXPECT_EQ(info.at("content").at("cdns"), services.CdnUrl());
    const Json login = Ask("/yomb/guest/login", {{"account", "guest"},
                                                 {"idfa", "id"},
                                                 {"deviceType", "phone"},
                                                 {"channel", "900104"},
                                                 {"region", "1"}});
    // The login gives the host as text and the port as a number. Joined by a colon they must be
    // the game server's address.
    const Json& content = login.at("content");
    EXPECT_EQ(Platform::Format("{0}:{1}", content.at("server").get<std::string>(),
                               content.at("port").get<int>()),
              services.GameServerUrl());
    EXPECT_EQ(services.Addresses(), "account=" + services.AccountUrl() + " cdn=" +
                                        services.CdnUrl() + " game=" + services.GameServerUrl());
}

TEST_F(Services, TheCdnServesItsFolderAsItIsAndNotesWhatItWasAskedFor) {
    httplib::Client client(services.CdnUrl());
    const auto whole = client.Get("/Android/ResManifest.dat", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, "0123456789");
    EXPECT_FALSE(whole->has_header("Content-Encoding"));
    // Offsets 6 to 9 of the 10 bytes. Content-Range names the last byte, not the one after it.
    const auto rest = client.Get("/Android/ResManifest.dat", {{"Range", "bytes=6-"}});
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->status, 206);
    EXPECT_EQ(rest->body, "6789");
    EXPECT_EQ(rest->get_header_value("Content-Range"), "bytes 6-9/10");
    // Offset 10 is just past the last byte, so there is nothing to send.
    EXPECT_EQ(client.Get("/Android/ResManifest.dat", {{"Range", "bytes=10-"}})->status, 416);
    EXPECT_EQ(client.Get("/Android/none.res")->status, 404);
    // The log keeps the order, puts a range after the path, and also holds the requests that ended
    // in 416 and 404.
    EXPECT_THAT(services.TakeCdnRequests(),
                ElementsAre("/Android/ResManifest.dat", "/Android/ResManifest.dat bytes=6-",
                            "/Android/ResManifest.dat bytes=10-", "/Android/none.res"));
}

TEST_F(Services, TheGameServerWelcomesTheUserOfTheHello) {
    Platform::InstallService<Platform::IWebSocketService>(Desktop::MakeWebSocketService({}));
    SampleGame::Protocol::MessageHelper protocol;
    Network::INetClient& channel =
        FrameworkEntry::GetModule<Network::INetworkManager>().CreateChannel(
            "game", "ws://127.0.0.1", services.GameServerPort(), protocol);
    // The lambda captures nothing and takes its text by value, so the coroutine owns what it needs
    // across its suspensions.
    const auto ask = [](Network::INetClient* game,
                        std::string text) -> Platform::Task<std::string> {
        using SampleGame::Protocol::Message;
        auto connecting = game->ConnectAsync();
        co_await std::move(connecting);
        const auto request = Message::Create(SampleGame::Protocol::HelloId, std::move(text));
        auto asking = game->SendRequest(*request);
        const auto reply = co_await std::move(asking);
        // The cast to a reference throws if the reply is of another type.
        co_return dynamic_cast<const Message&>(*reply).Text();
    };
    const auto welcome = ask(&channel, "user7 token");
    // Nothing else drives the framework here, so the test updates it until the reply is in.
    RunUntil([&] {
        FrameworkEntry::Update(0, 0);
        return welcome.IsDone();
    });
    // Only the part of the hello before the space, "user7", is greeted.
    EXPECT_EQ(welcome.Result(), "欢迎，user7！");
    // Runs while `protocol`, with which the channel was created, still exists.
    FrameworkEntry::Shutdown();
}

TEST(GamePort, IsAWholeNumberFrom1To65535) {
    using SampleGame::Protocol::ServerPort;
    // One sum checks both ends of the range.
    EXPECT_EQ(ServerPort("1") + ServerPort("65535"), 65536);
    // 65536 is one too many, the twenty nines overflow 64 bits, and the spaced, signed and decimal
    // forms must not be read as their leading digits.
    for (const char* text : {"abc", "0", "70000", "65536", "99999999999999999999", "1e+20", "-1",
                             "80 ", " 80", "", "8.0"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FailureOf<std::invalid_argument>([&] { std::ignore = ServerPort(text); }),
                  Platform::Format("The login gave the game server's port as '{0}', which is no "
                                   "port from 1 to 65535.",
                                   text));
    }
}

}  // namespace
}  // namespace QL::Testing
