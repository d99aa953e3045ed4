/*
 * Drives the login, web and region managers against the sample account service through the desktop
 * HTTP client. The waiting proxy counts the requests under way in `waiting`; Settle runs frames
 * until it is 0 and returns what Intercept recorded on the service's side. Tips, callbacks and
 * listeners write to `trace`, so the tests compare who heard of an answer, and in which order.
 * Force replaces the service's own answers. Errors have to be taken by the test that causes them,
 * because one left in the log fails it at the end.
 */
#include <mutex>

#include <nlohmann/json.hpp>

#include "desktop/http_client.h"
#include "platform/async/main_thread.h"
#include "platform/runtime/composite_format.h"
#include "platform/scene/frame_loop.h"
#include "publishing_fixture.h"
#include "sample/account_service.h"
#include "varo/utility/local_data.h"
#include "varo/websystem/web_info.h"

namespace QL::Testing {
namespace {

using Platform::Format;
using Sample::AccountService;
using ::testing::AllOf;
using ::testing::Each;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using enum WebMsgType;

/// The layer against the sample's service. Tips go into the trace.
class Account : public PublishingFixture {
protected:
    Account() {
        Platform::InstallService<Platform::IHttpClient>(Desktop::MakeHttpClient());
        // `service` is a member and already runs when this body begins, so its address is known.
        // The lan address is the one in use unless a test launches with another environment.
        GetPublishSettings().accountService.lan = service.Url();
        // A count rather than a flag, since several requests can be under way together.
        Varo::SetWaitingProxy([this](bool isWaiting) { waiting += isWaiting ? 1 : -1; });
        Varo::SetShowTipsCallback([this](const std::string& msg, const std::string& append) {
            trace.push_back(msg + append);
        });
    }

    void Connect() {
        Launch();
        // This id is the "idfa=ad-id" of the login requests that the tests expect.
        phone.onAdvertisingId("ad-id", true);
        login.GetWebInfo();
        // Dropping the result keeps the start-up request out of what the test's first own Settle
        // returns.
        Settle();
    }

    /// Waits for every answer, and gives the requests since the last call as "target body".
    Trace Settle() {
        RunUntil([this] { return waiting == 0; });
        // Intercept can run on a thread of the service, so the lock guards what it shares with the
        // test.
        const std::scoped_lock lock(m_Mutex);
        return std::exchange(m_Requests, {});
    }

    /// Has the service answer every request with this, until it is told nothing.
    void Force(std::optional<AccountService::Reply> reply) {
        const std::scoped_lock lock(m_Mutex);
        m_Forced = std::move(reply);
    }

    // `content` is JSON as it stands, so a text needs its own quotes: "1" gives {"code": 0, "msg":
    // "", "content": 1}.
    void ForceContent(const std::string& content) {
        Force({{.body = R"({"code": 0, "msg": "", "content": )" + content + "}"}});
    }

    /// Sends one request of each kind whose answer is read the same way, and waits for them.
    void AskEveryKind() {
        // Five requests in all; the callers count their errors against that number.
        login.GetWebInfo(Note("info"));
        login.GuestLogin(1, Note("guest"));
        login.Login(Note("login"));
        login.AccountLogin("a", "b", Note("account"));
        login.CheckOpenIDBind({}, Note("check"));
        Settle();
    }

    WebManager::Listener Hear(const std::string& name) {
        // The name is copied because the listener outlives this call. Hear("heard ") notes the
        // content "text" as "heard text".
        return [this, name](const std::string& content) { trace.push_back(name + content); };
    }

private:
    std::optional<AccountService::Reply> Intercept(const AccountService::Request& request) {
        // This holds for requests sent with `notPost` too: the option moves the fields into the
        // query, while the method stays POST.
        EXPECT_EQ(request.method + " " + request.contentType,
                  "POST application/x-www-form-urlencoded");
        const std::scoped_lock lock(m_Mutex);
        m_Requests.push_back(request.target + " " + request.body);
        // Without a forced reply the service answers by itself.
        return m_Forced;
    }

    // These three come before `service`, so they are built before it and destroyed after it, and
    // Intercept never meets a dead mutex.
    std::mutex m_Mutex;
    Trace m_Requests;
    std::optional<AccountService::Reply> m_Forced;

protected:
    AccountService service{
        {.cdnUrl = "http://cdn//",
         .gamePort = 7001,
         .giftCodes = {"GIFT"},
         .intercept = [this](const auto& request) { return Intercept(request); }}};
    WebManager& web = WebManager::Instance();
    LoginManager& login = Varo::LoginManager();
    ServerConfig& record = Varo::ServerConfig();
    int waiting = 0;
};

TEST_F(Account, TheStartUpInformationFillsTheAddressTable) {
    Launch();
    // All three addresses are empty before the start-up answer, but only the missing content
    // delivery address is logged as an error.
    EXPECT_EQ(Varo::cdnAddr() + Varo::noticeAddr() + Varo::questAddr(), "");
    EXPECT_THAT(TakeErrors(), ElementsAre("There is no content delivery address: no start-up "
                                          "answer has come yet to give 'cdns'."));
    // The key holds '=' and '&' to show that it is escaped: "k=1&2" is sent as "k%3D1%262", or it
    // would split into two fields.
    Varo::SetWebEnKey("k=1&2");
    EXPECT_EQ(Preferences().GetString("V2ViRW5LZXk="), "k=1&2");
    login.GetWebInfo(Note("info"));
    // The wait is announced within the call, before any frame has run.
    EXPECT_EQ(waiting, 1);
    EXPECT_THAT(Settle(),
                ElementsAre("/version bundleId=com.qv.mirefen.google&enKey=k%3D1%262&build=0"));
    EXPECT_THAT(trace, ElementsAre("info"));
    // The service gives this address with two slashes at its end, and one remains.
    EXPECT_EQ(Varo::cdnAddr(), "http://cdn/");
    EXPECT_EQ(Varo::noticeAddr(), service.Url() + "/notice");

    ASSERT_TRUE(WebInfo::Instance().ProcURL(R"({"forceversion": 12, "active": "a/", "url": "u/",
        "cdns": "", "update": "p", "notice": "n", "qaurl": "q/[uid]?u=[uid]/"})"));
    // The uid contains the placeholder itself, which shows that inserted text is not searched
    // again. In "q/[uid]?u=[uid]/" both places become "[uid]7", the last slash goes, and
    // "?random=" with the time follows.
    record.SetUid("[uid]7");
    EXPECT_EQ(Varo::questAddr(), "q/[uid]7?u=[uid]7?random=1700000000");
    // The answer's field is "forceversion" and a number, while the table's entry is "forceVersion"
    // and a text.
    EXPECT_EQ(WebInfo::Instance().Entry("forceVersion"), "12");
    // Gift codes go to the "active" address and account operations to "url"; the slash that ends
    // either is not doubled.
    EXPECT_EQ(WebURLConfig::Instance().GetURL(CDKEY_GIFT), "a/cdkey");
    EXPECT_EQ(WebURLConfig::Instance().GetURL(GET_CPOPENID), "u/yomb/get/cpopenid");
}

TEST_F(Account, TheComponentChoosesTheEnvironmentAndTheBuildNumber) {
    Launch(R"("env": 1, "isReview": true)");
    EXPECT_FALSE(Varo::isLan());
    EXPECT_EQ(WebURLConfig::Instance().GetURL(GET_WEB_INFO), "https://account.example.com/version");
    // The build number is the third part of the version. A fourth part is ignored, and a third
    // part that is missing or empty counts as "0".
    const std::pair<const char*, const char*> cases[] = {
        {"1.4.27", "27"}, {"1.4.27.3", "27"}, {"1.4", "0"}, {"1.4.", "0"}, {"", "0"}};
    for (const auto& [version, build] : cases) {
        environment.version = version;
        EXPECT_EQ(WebInfo::GetBuildNum(), build) << version;
    }
}

TEST_F(Account, AnAnswerIsHeardEvenBeforeTheNextFrameBegins) {
    Connect();
    Varo::GameServerManager().LastRegion(Hear(""));
    // `login` refers to the manager that destroys itself here, so the next line asks for the
    // manager anew.
    login.DestroySelf();
    Varo::LoginManager().GetWebInfo(Note("info"));
    using namespace std::chrono;
    // Only the idle part between frames runs here, which is the point of the test. The 30 seconds
    // turn a lost answer into a failure instead of a hang.
    for (const auto end = steady_clock::now() + 30s; waiting > 0 && steady_clock::now() < end;) {
        Platform::FrameLoop::IdleUntil(steady_clock::now() + 1ms);
    }
    // Two requests are under way together, so their answers may come in either order.
    EXPECT_THAT(trace, ::testing::UnorderedElementsAre("info", HasSubstr("Loopback")));
}

TEST_F(Account, AnAccountRegistersAndLogsIn) {
    Connect();
    login.Register("amy b", "密码>>?", Note("registered"));
    // The password is sent as the Base64 of its UTF-8 bytes. This one yields a '+' and a '/',
    // which must be escaped as %2B and %2F to survive in a form.
    EXPECT_THAT(Settle(), ElementsAre("/yomb/register account=amy%20b&password=5a%2BG56CBPj4%2F"));
    // The second request leaves from the callback of the first, and one Settle covers both.
    login.AccountLogin("amy b", "密码>>?", [&] { login.Login(Note("in")); });
    EXPECT_THAT(Settle(), ElementsAre("/yomb/verify account=amy%20b&password=5a%2BG56CBPj4%2F",
                                      "/yomb/login openid=open1&deviceType=UGl4ZWwuNy5Qcm8uWA%3D%3D"
                                      "&bundleId=com.qv.mirefen.google&idfa=ad-id&region=1"
                                      "&channel=900104"));
    EXPECT_THAT(TakeTrace(), ElementsAre("registered", "in"));
    EXPECT_EQ(Varo::BundleID().LoginChannel(), CHANNEL_NAME::OSKARET);
    EXPECT_THAT((Trace{record.openId(), record.uid(), record.serverIp(), record.serverPort()}),
                ElementsAre("open1", "user2", "127.0.0.1", "7001"));
    EXPECT_THAT(phone.TakeCalls(),
                ElementsAre("analytics OpenId [OpenId=open1]", "analytics UserId [UserId=user2]"));
    EXPECT_EQ(LocalData::Instance().getKey("", SaveMode::Openid), "b3BlbjFf");
    EXPECT_EQ(LocalData::Instance().getKey("", SaveMode::Uid), "dXNlcjJf");

    // Setting the same openid again leaves the session alone. Another one clears the token, the
    // uid and the server, and puts the region back from 5 to 1.
    record.SetRegion(5);
    record.SetOpenId("open1");
    EXPECT_NE(record.token(), "");
    record.SetOpenId("other");
    EXPECT_EQ(record.token() + record.uid() + record.serverIp(), "");
    EXPECT_EQ(record.region(), 1);
}

TEST_F(Account, AGuestLogsInBindsAndUsesTheOtherOperations) {
    Connect();
    const auto expectSent = [&](const std::string& request) {
        EXPECT_THAT(Settle(), ElementsAre(request));
    };
    login.GuestLogin(3, Note("guest"));
    expectSent(
        "/yomb/guest/login account=device1700000000&idfa=ad-id"
        "&deviceType=UGl4ZWwuNy5Qcm8uWA%3D%3D&channel=900104&region=3");
    EXPECT_TRUE(Varo::BundleID().IsGuestAccount());
    // The account is stored with its dots and sent without them, as "device1700000000".
    EXPECT_EQ(Preferences().GetString("R3Vlc3RBY2NvdW50"), "dev.ice.1700000000");

    // In one frame, so that each must find its own callback.
    login.GuestBind("amy", "f", "a@b", CHANNEL_NAME::OSKARET, Note("bound"));
    // The request carries "region=CT" although "EU" is given. The account is unknown, so a tip
    // ending in the request's name and the code 3 appears, and the callback stays silent.
    login.FindBackPwd("nobody", "a@b", "EU", Note("not found"));
    EXPECT_THAT(Settle(), ::testing::UnorderedElementsAre(
                              "/yomb/guest/bind openid=open1&account=amy&password=Zg%3D%3D"
                              "&uid=user2&channel=900104&region=3&email=a%40b",
                              "/yomb/send/mail account=nobody&region=CT&mail=a%40b"));
    EXPECT_THAT(TakeTrace(),
                ::testing::UnorderedElementsAre("guest", "bound", ::testing::EndsWith("(Find:3)")));
    // Binding turns the guest into a full account, so the stored guest is gone.
    EXPECT_EQ(Preferences().GetString("R3Vlc3RBY2NvdW50"), "");

    login.FindBackPwd("amy", "a@b", "CT", Note("mailed"));
    Settle();
    login.BindEmail("amy", "f", "c", CHANNEL_NAME::GOOGLE, Hear("mail "));
    expectSent("/yomb/bind/mail account=amy&password=Zg%3D%3D&mail=c&channel=900101");
    login.cdKey("GIFT", Note("gift"));
    expectSent("/cdkey uid=user2&key=GIFT&channel=900104");
    // Without an openid the check uses the one of the current login.
    login.CheckOpenIDBind({}, Note("free"));
    expectSent("/yomb/check/openidbound openid=open1");
    // The given id travels as "openid" and the current one as "cpopenid", not the other way round.
    login.BindByCpOpenId(CHANNEL_NAME::APPLE_ID, "apple", Note("linked"));
    expectSent("/yomb/bind/cpopenid openid=apple&channel=900103&cpopenid=open1");
    Varo::GameServerManager().LastRegion(Hear("last "));
    // The space at the end means an empty body.
    expectSent("/region/get ");
    Varo::GameServerManager().FindRegion(Hear("all "));
    expectSent("/region/findNew ");
    EXPECT_THAT(TakeTrace(), ElementsAre("mailed", R"(mail {"mail":"c"})", "gift", "free", "linked",
                                         StartsWith("last {"), StartsWith("all [")));

    Varo::SDKManager().Login(CHANNEL_NAME::APPLE_ID, {}, true);
    // "apple" was linked above, so this time the check finds it taken: the callback is not called,
    // no tip appears, and the host is told to log out.
    login.CheckOpenIDBind("apple", Note("free"));
    Settle();
    EXPECT_THAT(trace, IsEmpty());
    EXPECT_EQ(phone.calls.back(), "activity.logout(APPLE_ID)");
}

TEST_F(Account, TheGuestAccountIsTheEndOfTheStoredText) {
    // The dots go first and then the last 50 characters count: 61 stored characters become 60, and
    // the ten digits at the front fall away. Cutting before removing the dot would leave 49.
    Preferences().SetString("R3Vlc3RBY2NvdW50", "0123456789" + std::string(49, 'a') + ".b");
    EXPECT_EQ(LoginManager::GetGuestAccount(), std::string(49, 'a') + "b");
}

TEST_F(Account, AGuestIsOnTheDiskBeforeTheServiceHearsOfIt) {
    constexpr const char* Key = "R3Vlc3RBY2NvdW50";
    Connect();
    {
        // The limit holds for every file of the process, so it lives in a block that ends before
        // the login that has to succeed.
        const FullDisk full(16);
        login.GuestLogin(1, Note("not sent"));
    }
    // A guest whose name was lost could not be found again, so a failed write must stop the
    // request.
    EXPECT_THAT(Settle(), IsEmpty());
    EXPECT_THAT(
        TakeErrors(),
        ElementsAre("The guest account can not be stored, so the guest login is not sent."));

    login.GuestLogin(1, Note("guest"));
    // Before the frame has ended.
    EXPECT_EQ(Desktop::FilePreferenceStore(data.Path()).GetString(Key), "dev.ice.1700000000");
    EXPECT_THAT(Settle(), ElementsAre(StartsWith("/yomb/guest/login account=device1700000000&")));
    EXPECT_THAT(TakeTrace(), ElementsAre("guest"));

    // The game may still drop it.
    LoginManager::DelGuestLocalAccount();
    // Dropping the guest may wait for the frame to reach the disk, unlike storing it.
    StepFrames();
    EXPECT_EQ(Desktop::FilePreferenceStore(data.Path()).GetString(Key), "");
}

TEST_F(Account, ACallbackWaitsForItsAnswerAndMayStartTheOperationAgain) {
    Connect();
    // Nobody has logged in yet, so this request fails with code 1 and its callback stays waiting.
    // It runs with the success of the guest login below, before "guest", and starts another guest
    // login for region 2.
    login.Login([&] {
        trace.emplace_back("login");
        login.GuestLogin(2, [&] { trace.push_back("again " + std::to_string(record.region())); });
    });
    EXPECT_THAT(Settle(), ElementsAre(::testing::EndsWith("&channel=0")));
    EXPECT_THAT(TakeErrors(), ElementsAre("Please login first."));
    EXPECT_THAT(TakeTrace(), ElementsAre(::testing::EndsWith("(Login:1)")));

    login.GuestLogin(1, Note("guest"));
    Settle();
    // The callback registers again from within, so the new callback must not be lost when the old
    // one is cleared.
    login.Register("a", "", [&] { login.Register("b", "", Note("second")); });
    Settle();
    // This answer finds no callback left, so "second" appears once.
    web.Send(YOMB_REGISTER, {{"account", "c"}, {"password", ""}});
    Settle();
    EXPECT_THAT(trace, ElementsAre("login", "guest", "again 2", "second"));
}

TEST_F(Account, AMailBindCallsBackForEveryLaterAnswerUntilAnotherReplacesIt) {
    Connect();
    ForceContent("1");
    const auto bind = [&](ContentCallback callback) {
        login.BindEmail("a", "b", "c", CHANNEL_NAME::OSKARET, std::move(callback));
    };
    bind(Hear("first "));
    Settle();
    // Sent without a callback, yet its answer reaches the first one again: unlike the other
    // operations, this one keeps its listener after use.
    web.Send(YOMB_MAIL_BIND, {});
    Settle();
    bind(Hear("second "));
    Settle();
    EXPECT_THAT(trace, ElementsAre("first 1", "first 1", "second 1"));
}

TEST_F(Account, AChannelWithoutAnIdSendsNothing) {
    Connect();
    // The first three operations take the channel as an argument; Login and cdKey use the login
    // channel set in between. That makes the five errors.
    login.GuestBind("a", "b", "c", CHANNEL_NAME::WEIXIN);
    login.BindEmail("a", "b", "c", CHANNEL_NAME::WEIXIN);
    login.BindByCpOpenId(CHANNEL_NAME::WEIXIN, "a");
    Varo::BundleID().SetLoginChannel(CHANNEL_NAME::WEIXIN);
    login.Login();
    login.cdKey("a");
    EXPECT_THAT(Settle(), IsEmpty());
    EXPECT_THAT(TakeErrors(), AllOf(SizeIs(5), Each(HasSubstr("WEIXIN has no id"))));
}

TEST_F(Account, ARequestWithoutAnAddressFails) {
    // The identifier has to change before Launch. The tips carry the code 0 because no HTTP status
    // was ever received.
    environment.identifier = "some.app";
    Launch();
    login.GetWebInfo(Note("info"));
    login.Register("a", "b");
    EXPECT_THAT(Settle(), IsEmpty());
    EXPECT_THAT(trace, ElementsAre("REQUEST_TIMEOUT(Info:0)", "REQUEST_TIMEOUT(Reg:0)"));
    EXPECT_THAT(TakeErrors(),
                AllOf(SizeIs(2), Each(AllOf(HasSubstr("'some.app' is none of the bundle ids"),
                                            HasSubstr("com.qv.mirefen.google"),
                                            HasSubstr("must be one of them")))));
}

TEST_F(Account, TheStatusAndTheCodeDecideWhoHearsOfAnAnswer) {
    Connect();
    web.RegisterMessageListener(RECORD_SEND, Hear("heard "));
    // The event carries the whole parsed answer, so it is compared as its JSON text.
    EventSystem::EventManager::Instance().AddListener(
        EventSystem::EEventType::Proc_Web_Error,
        [&](const std::any& answer) { trace.push_back(std::any_cast<Json>(answer).dump()); });

    // The status is judged before the code: 200 and 206 pass, while 207 and 503 give a tip even
    // though the code is 0. After that, code 0 reaches the listener, with an empty text if there
    // is no content. Code -3 gives a tip and then the error event, and code 10 is heard by nobody.
    const std::pair<AccountService::Reply, Trace> cases[] = {
        {{200, R"({"code": 0, "msg": ""})"}, {"heard "}},
        {{206, R"({"code": 0, "msg": null, "content": "text"})"}, {"heard text"}},
        {{207, R"({"code": 0, "msg": ""})"}, {"Web_request_error(Record:207)"}},
        {{503, R"({"code": 0, "msg": ""})"}, {"REQUEST_NOTDEFINE(Record:503)"}},
        {{200, R"({"code": -3, "msg": "No"})"}, {"No(Record:-3)", R"({"code":-3,"msg":"No"})"}},
        {{200, R"({"code": 10, "msg": "Later"})"}, {}},
    };
    for (const auto& [reply, heard] : cases) {
        Force(reply);
        web.Send(RECORD_SEND, {});
        Settle();
        EXPECT_EQ(TakeTrace(), heard);
    }

    // Code 4 is silent for this request, but the same code as the answer to the start-up request
    // reports an attribution event with an empty account id.
    Force({{.body = R"({"code": 4, "msg": "No"})"}});
    web.Send(YOMB_BIND_CHECK, {});
    Settle();
    EXPECT_THAT(trace, IsEmpty());
    EXPECT_THAT(phone.calls, IsEmpty());
    login.GetWebInfo();
    Settle();
    EXPECT_THAT(phone.calls, ElementsAre("attribution p2gx8k [ta_account_id=]"));
}

TEST_F(Account, MaintenanceGoesToItsHandlerAlone) {
    Launch();
    // The handler gets the whole answer, and neither the request's callback nor the phone hears of
    // it.
    Varo::SetMaintenanceHandler(
        [&](const Json& answer) { trace.push_back(answer["content"]["notice"]); });
    service.SetMaintenance("Back at noon");
    login.GetWebInfo(Note("info"));
    Settle();
    EXPECT_THAT(trace, ElementsAre("Back at noon"));
    EXPECT_THAT(phone.calls, IsEmpty());
}

TEST_F(Account, AMalformedAnswerIsDroppedWholeAndNotQuoted) {
    Connect();
    login.GuestLogin(1);
    Settle();
    // The table and the token as they were before, to show that a dropped answer changes neither.
    const auto table = WebInfo::Instance().Info();
    const std::string token = record.token();
    const auto expectDropped = [&] {
        AskEveryKind();
        // One error for each of the five requests. SECRET marks text from the answer, which must
        // not reach the log.
        EXPECT_THAT(TakeErrors(),
                    AllOf(SizeIs(5), Each(AllOf(HasSubstr("dropped"), Not(HasSubstr("SECRET"))))));
        EXPECT_THAT(trace, IsEmpty());
        EXPECT_EQ(WebInfo::Instance().Info(), table);
        EXPECT_EQ(record.openId() + record.token(), "open1" + token);
    };

    // These break the envelope. The code 4294967296 is 2 to the power of 32: cut to 32 bits it
    // would be 0 and pass for a success.
    for (const char* body :
         {"", "SECRET", R"(["SECRET"])", R"({"secret": "SECRET)", R"({"code": 0})",
          R"({"msg": "SECRET"})", R"({"code": "SECRET", "msg": ""})",
          R"({"code": 4294967296, "msg": ""})", R"({"code": 1, "msg": {}})"}) {
        SCOPED_TRACE(body);
        Force({{.body = body}});
        expectDropped();
    }
    // Here the envelope is good and the content is not. The last one has a wrong type for each
    // kind of request, such as a list for "openid" and a number for "qaurl".
    for (const char* content : {R"("SECRET")", "{}", R"({"openid": ["SECRET"], "count": 1.5,
             "forceversion": 1, "active": "", "url": "", "cdns": "", "update": "", "notice": "",
             "qaurl": 7})"}) {
        SCOPED_TRACE(content);
        ForceContent(content);
        expectDropped();
    }

    // Only "port" is missing. The fields that can be read must not be stored before the whole
    // answer has proved good, so the record keeps its old openid and token.
    ForceContent(R"({"openid": "new", "region": 2, "uid": 1, "secret": "SECRET", "server": "s"})");
    login.Login(Note("login"));
    Settle();
    EXPECT_THAT(TakeErrors(), ElementsAre("The answer to 'Login' from " + service.Url() +
                                          "/yomb/login is dropped: Field 'port' is missing."));
    EXPECT_EQ(record.openId() + record.token(), "open1" + token);
}

TEST_F(Account, NullIsTheEmptyTextWhereATextBelongsAndIsRefusedWhereANumberDoes) {
    Connect();
    login.GuestLogin(1);
    Settle();
    const auto held = [&] {
        // The order is openid, region, uid, token, server and port: "o|2|u||h|1" is a record whose
        // token came as null. The port 1 was a number in the answer and is taken as text.
        return Format("{0}|{1}|{2}|{3}|{4}|{5}", record.openId(), record.region(), record.uid(),
                      record.token(), record.serverIp(), record.serverPort());
    };
    // What the record holds after each game login answer, or why the answer is dropped.
    const std::pair<const char*, std::string> cases[] = {
        {R"("openid": "o", "region": null, "uid": "u", "secret": "s", "server": "h", "port": 1)",
         "Field 'region' must be an integer."},
        {R"("openid": "o", "region": 2, "uid": ["u"], "secret": "s", "server": "h", "port": 1)",
         "Field 'uid' must be a text."},
        {R"("openid": "o", "region": 2, "uid": "u", "secret": {}, "server": "h", "port": 1)",
         "Field 'secret' must be a text."},
        {R"("openid": "o", "region": 2, "uid": "u", "secret": "s", "server": "h", "port": false)",
         "Field 'port' must be a text."},
        {R"("openid": "o", "region": 2, "uid": "u", "secret": null, "server": "h", "port": 1)",
         "o|2|u||h|1"},
        {R"("openid": null, "region": 3, "uid": null, "secret": null, "server": null, "port": null)",
         "|3||||"},
    };
    for (const auto& [fields, outcome] : cases) {
        SCOPED_TRACE(fields);
        // The messages contain no '|', so it tells an expected record from the reason for a
        // refusal.
        const bool isTaken = outcome.find('|') != std::string::npos;
        // The record carries over from case to case, so a refusal is compared with what the case
        // before it left.
        const std::string before = held();
        ForceContent(std::string("{") + fields + "}");
        login.Login(Note("login"));
        Settle();
        EXPECT_EQ(held(), isTaken ? outcome : before);
        EXPECT_EQ(TakeTrace(), isTaken ? Trace{"login"} : Trace{});
        EXPECT_EQ(TakeErrors(), isTaken ? Trace{}
                                        : Trace{"The answer to 'Login' from " + service.Url() +
                                                "/yomb/login is dropped: " + outcome});
    }
}

TEST_F(Account, AnAddressThatCameAsNullOrEmptyFailsTheRequestThatNeedsIt) {
    Launch();
    // Before any start-up answer the error says that none has come; in the loop below it says that
    // the answer lacked the address.
    login.Register("a", "b", Note("registered"));
    EXPECT_THAT(TakeErrors(), ElementsAre("Request 'Reg' has no address: no start-up answer has "
                                          "come yet to give 'url'."));
    phone.onAdvertisingId("ad-id", true);
    login.GetWebInfo();
    Settle();
    login.GuestLogin(1);
    Settle();
    std::ignore = TakeTrace();

    for (const std::string missing : {"null", R"("")"}) {
        SCOPED_TRACE(missing);
        // Doubled braces are literal ones for Format, and {0} puts the missing value into three
        // fields.
        ASSERT_TRUE(WebInfo::Instance().ProcURL(Format(R"({{"forceversion": null, "update": null,
            "notice": null, "qaurl": null, "active": {0}, "url": {0}, "cdns": {0}}})",
                                                       missing)));
        // Null and the empty text end up alike: all seven entries exist and are empty.
        EXPECT_THAT(WebInfo::Instance().Info(),
                    AllOf(SizeIs(7), Each(::testing::Pair(::testing::_, ""))));
        login.Register("a", "b", Note("registered"));
        login.cdKey("GIFT", Note("gift"));
        // Asking for this address logs an error but shows no tip, as no request is involved.
        EXPECT_EQ(Varo::cdnAddr(), "");
        EXPECT_THAT(Settle(), IsEmpty());
        EXPECT_THAT(TakeTrace(), ElementsAre("REQUEST_TIMEOUT(Reg:0)", "REQUEST_TIMEOUT(Gift:0)"));
        EXPECT_THAT(TakeErrors(),
                    ElementsAre("Request 'Reg' has no address: the start-up answer gave no 'url'.",
                                "Request 'Gift' has no address: the start-up answer gave no "
                                "'active'.",
                                "There is no content delivery address: the start-up answer gave "
                                "no 'cdns'."));
    }

    // An address is a text: one in any other form drops the answer, and the table stays.
    EXPECT_FALSE(WebInfo::Instance().ProcURL(R"({"forceversion": null, "update": null,
        "notice": null, "qaurl": null, "active": "a", "url": ["u"], "cdns": "c"})"));
    EXPECT_THAT(TakeErrors(), ElementsAre("The answer to 'Info' from " + service.Url() +
                                          "/version is dropped: Field 'url' must be a text."));
    // "active" was a good text in the refused answer, yet the table does not take it.
    EXPECT_EQ(WebInfo::Instance().Entry("active"), "");

    // A number without a route is an error in the log too, not a crash.
    web.Send(static_cast<WebMsgType>(12), {});
    EXPECT_THAT(TakeErrors(), ElementsAre("Request '12' has no route."));
    std::ignore = TakeTrace();
}

TEST_F(Account, AVerifyAnswerWithoutContentEndsTheAccountLoginWithTheOpenidThatIsThere) {
    Connect();
    // The account must exist for the login below to succeed and leave "open1" in the record.
    login.Register("amy b", "pw");
    Settle();
    login.AccountLogin("amy b", "pw");
    Settle();
    std::ignore = phone.TakeCalls();
    // The others say what they miss.
    for (const char* body :
         {R"({"code": 0, "msg": ""})", R"({"code": 0, "msg": "", "content": null})"}) {
        SCOPED_TRACE(body);
        Force({{.body = body}});
        AskEveryKind();
        // Four errors for five requests: the account login is the one that accepts an answer
        // without content.
        EXPECT_THAT(
            TakeErrors(),
            AllOf(SizeIs(4), Each(HasSubstr(" is dropped: Field 'content' is missing, null or "
                                            "empty."))));
        // Its callback runs, the openid stays, and it is reported once more.
        EXPECT_THAT(TakeTrace(), ElementsAre("account"));
        EXPECT_EQ(record.openId(), "open1");
        EXPECT_EQ(Varo::BundleID().LoginChannel(), CHANNEL_NAME::GUEST);
        EXPECT_THAT(phone.TakeCalls(), ElementsAre("analytics OpenId [OpenId=open1]"));
    }
}

TEST_F(Account, AnAnswerHoldsAValueForEach64BytesThatItMayBeLong) {
    // 1280 bytes allow 20 values, at one for each 64 bytes.
    GetPublishSettings().accountAnswerLimit = 20 * 64;
    Connect();
    std::ignore = TakeTrace();
    // The envelope, the content and its seven fields are 11 values, and the list one more.
    const auto info = [](int zeros) {
        // The closing bracket is part of the format text below.
        std::string list = "[";
        for (int i = 0; i < zeros; ++i) {
            list += i == 0 ? "0" : ",0";
        }
        return Format(R"({{"forceversion": 1, "active": "a", "url": "u", "cdns": "c",
            "update": "p", "notice": "n", "qaurl": "q", "list": {0}]}})",
                      list);
    };
    // 12 values and nine zeros make 21, one too many, so the table keeps the service's address.
    ForceContent(info(9));
    login.GetWebInfo(Note("info"));
    Settle();
    EXPECT_THAT(TakeTrace(), IsEmpty());
    EXPECT_THAT(TakeErrors(), ElementsAre("The answer to 'Info' from " + service.Url() +
                                          "/version is dropped: The JSON text holds more than 20 "
                                          "values."));
    EXPECT_EQ(WebInfo::Instance().Entry("url"), service.Url());

    // With eight zeros the answer holds 20 values, exactly the limit, and is taken.
    ForceContent(info(8));
    login.GetWebInfo(Note("info"));
    Settle();
    EXPECT_THAT(TakeTrace(), ElementsAre("info"));
    EXPECT_EQ(WebInfo::Instance().Entry("url"), "u");

    // Never fewer than 16, which the start-up information needs.
    GetPublishSettings().accountAnswerLimit = 1;
    // A limit of 1 byte would allow no value at all without the lower bound.
    EXPECT_EQ(WebManager::MostAnswerValues(), 16);
}

TEST_F(Account, AFailedRequestIsSentFiveTimesAndItsQueryStaysOutOfTheLog) {
    Connect();
    Force({{.status = 500}});
    // The fields cover a name and a value that need escaping, a negative number, and a null that
    // is sent as "none=".
    web.Send(YOMB_MODIFY_PASSWORD, {{"a&b", "SECRET ?"}, {"n", -1}, {"none", nullptr}},
             {.autoRetry = true, .notPost = true});
    Trace expected(5, "/yomb/change/password a%26b=SECRET%20%3F&n=-1&none=");
    // The first try has its fields in the query and an empty body; the four repeats carry them in
    // the body.
    expected[0] = "/yomb/change/password?a%26b=SECRET%20%3F&n=-1&none= ";
    EXPECT_EQ(Settle(), expected);
    // Each failed try shows its own tip, not just the last.
    EXPECT_EQ(TakeTrace(), Trace(5, "REQUEST_NOTDEFINE(Modify:500)"));
    EXPECT_THAT(TakeLog(Severity::Warning), AllOf(SizeIs(5), Each(Not(HasSubstr("SECRET")))));

    // `onlySend` leaves `waiting` at 0, so Settle alone would return too early. The tip for the
    // status 500, still forced, shows that the answer is there.
    web.Send(YOMB_BIND_CHECK, {}, {.onlySend = true, .notPost = true});
    EXPECT_EQ(waiting, 0);
    RunUntil([&] { return !trace.empty(); });
    EXPECT_THAT(Settle(), ElementsAre("/bind/check "));
}

TEST_F(Account, ACompletedAnswerOutsideTheSuccessesIsNotSentAgain) {
    Connect();
    Force({{.status = 207}});
    // Even with `autoRetry` this goes out once: 207 is a completed answer, where the 500 of the
    // test before counts as a failure.
    web.Send(YOMB_MODIFY_PASSWORD, {}, {.autoRetry = true, .notPost = true});
    EXPECT_THAT(Settle(), ElementsAre("/yomb/change/password "));
    EXPECT_EQ(TakeTrace(), Trace{"Web_request_error(Modify:207)"});
}

TEST_F(Account, AQueryStaysOutOfTheLogWhateverHostTheServiceNames) {
    Connect();
    for (const char* host : {"file:///missing", "jar:file:///missing!", "jar:", "odd://", ":"}) {
        SCOPED_TRACE(host);
        // All six addresses get the broken host, so the request uses it whichever entry it needs.
        Json table = {{"forceversion", 1}};
        for (const char* key : {"active", "url", "cdns", "update", "notice", "qaurl"}) {
            table[key] = host;
        }
        ASSERT_TRUE(WebInfo::Instance().ProcURL(table.dump()));
        web.Send(YOMB_MODIFY_PASSWORD, {{"password", "SECRET"}}, {.notPost = true});
        Settle();
        // The client may quote the URL that it cannot use, so the warning is checked for the
        // query.
        EXPECT_THAT(TakeLog(Severity::Warning), ElementsAre(Not(HasSubstr("SECRET"))));
    }
}

TEST_F(Account, AServiceThatIsNotThereIsATimeOutTip) {
    // Set before Connect, so that the start-up request itself meets a port where nothing is
    // expected to listen.
    GetPublishSettings().accountService.lan = "http://127.0.0.1:1";
    Connect();
    EXPECT_THAT(trace, ElementsAre("REQUEST_TIMEOUT(Info:0)"));
}

TEST_F(Account, AnAnswerPastTheLimitIsRefusedAndTheLogNamesItsAddressWithoutTheQuery) {
    GetPublishSettings().accountAnswerLimit = 1000;
    Connect();
    trace.clear();
    // 1001 bytes are one more than the limit.
    Force({{.body = std::string(1001, ' ')}});
    web.Send(YOMB_MODIFY_PASSWORD, {{"password", "SECRET"}}, {.notPost = true});
    Settle();
    // The status had arrived before the answer was refused, so the tip says 200 where a missing
    // service gives 0.
    EXPECT_THAT(TakeTrace(), ElementsAre("REQUEST_TIMEOUT(Modify:200)"));
    EXPECT_THAT(TakeLog(Severity::Warning),
                ElementsAre("The request to " + service.Url() +
                            "/yomb/change/password failed: The answer is refused: it is longer "
                            "than 1000 bytes."));
}

TEST_F(Account, ARequestHasElevenSecondsAndEndsWithTheApplication) {
    // Never touches its receiver, so the request stays open until its transfer is destroyed, which
    // the log then shows.
    struct SilentClient final : Platform::IHttpClient {
        std::unique_ptr<Platform::IHttpTransfer> Send(
            Platform::HttpRequest request, Platform::IHttpReceiver& /*receiver*/) override {
            struct Transfer final : Platform::IHttpTransfer {
                ~Transfer() override { Platform::Console::Log("aborted"); }
            };
            EXPECT_EQ(request.timeout, std::chrono::seconds(11));
            return std::make_unique<Transfer>();
        }
    };
    Platform::InstallService<Platform::IHttpClient>(std::make_unique<SilentClient>());
    Launch();
    login.GetWebInfo();
    // Quitting ends the request without a warning, because the application's end is not a failed
    // request.
    Platform::Application::Quit();
    StepFrames();
    EXPECT_THAT(TakeLog(Severity::Log), ElementsAre("aborted"));
    EXPECT_THAT(TakeLog(Severity::Warning), IsEmpty());
}

TEST_F(Account, ListenersMayComeAndGoDuringADispatch) {
    // The list below holds copies of the listeners, and a copy is enough to have one removed.
    const auto victim = Hear("victim");
    WebManager::Listener once;
    // The lambda refers to `once`, the variable it is stored in, so that variable must live
    // through both dispatches.
    once = [&](const std::string& /*content*/) {
        web.UnregisterMessageListener(RECORD_SEND, once);
        web.UnregisterMessageListener(RECORD_SEND, victim);
        web.RegisterMessageListener(RECORD_SEND, Hear("late"));
    };
    for (const auto& listener : {Hear("first"), once, victim}) {
        web.RegisterMessageListener(RECORD_SEND, listener);
    }
    // "first" is heard, then `once` removes itself and the victim and adds "late". The victim,
    // whose turn was still to come, stays silent, and "late" hears only the second dispatch.
    web.DispatchMessage(RECORD_SEND, R"({"code": 0, "msg": "", "content": 1})");
    web.DispatchMessage(RECORD_SEND, R"({"code": 0, "msg": "", "content": 2})");
    EXPECT_THAT(trace, ElementsAre("first1", "first2", "late2"));

    login.Owner().Destroy();
    StepFrames();
    // The text is no JSON, so a listener left behind by the destroyed manager would log an error
    // and fail the test.
    web.DispatchMessage(GET_WEB_INFO, "nobody reads this");
}

}  // namespace
}  // namespace QL::Testing
