/*
 * Drives the desktop HTTP client through the service interface, against scripted local servers and
 * files in a temporary directory. The fixture installs a client that knows its certificate, and
 * the tests fetch through that installed service. A server script runs while the main thread
 * waits, so what it tells the test by flags and counters goes through atomics. Replies often echo
 * the request, which lets a test compare what went over the wire. Failures are checked by result
 * kind, since a status error, a broken transfer and undecodable data are reported differently.
 */
#include "desktop/http_client.h"

#include <atomic>
#include <thread>

#include "platform/scene/frame_loop.h"
#include "platform/services/service.h"
#include "sample/zip_writer.h"
#include "support/checks.h"
#include "support/http_server.h"

namespace QL::Platform {
namespace {

using namespace Testing;
using namespace std::chrono_literals;

class Http : public testing::Test {
protected:
    // Members are constructed before this body runs, so the certificate exists although it is
    // declared further down.
    Http() { InstallService<IHttpClient>(Desktop::MakeHttpClient(certificate.File())); }

    static HttpResponse Get(std::string url) { return Await(Fetch({.url = std::move(url)})); }

    /// The body, or "failed".
    static std::string BodyOf(std::string url) {
        // A failed request gives "failed" even when the answer had a body, so a test for an empty
        // body can tell success from failure.
        const HttpResponse response = Get(std::move(url));
        return response.result == HttpResult::Success ? std::string(AsText(response.body))
                                                      : "failed";
    }

    Certificate certificate;
    TempDirectory directory;
};

TEST_F(Http, SendsFormsAndHeadersAndKeepsItsConnection) {
    // The third and fourth fields are joined without a space, hence the colon at the end of "hi:".
    // A plain GET leaves both and the body empty, so its echo ends in two spaces.
    const HttpServer server([](HttpCall& call) {
        call.Reply(call.target == "/gone" ? 404 : 200,
                   Format("{0} {1} {2}{3} {4}", call.method, call.target, call.Header("X-Note"),
                          call.Header("Content-Type"), call.body));
    });
    // No method is set: the form alone makes this a POST and supplies the content type.
    const HttpRequest post{.url = server.Url("/login?a=1"),
                           .headers = {{"X-Note", "hi:"}},
                           .form = HttpFields{{"user name", "界&="}, {"key", "a+b/~"}}};
    EXPECT_EQ(AsText(Await(Fetch(post)).body),
              "POST /login?a=1 hi:application/x-www-form-urlencoded "
              "user%20name=%E7%95%8C%26%3D&key=a%2Bb%2F~");
    // The space and the non-ASCII letter are escaped, while the existing %41 stays as it is rather
    // than becoming %2541.
    EXPECT_EQ(BodyOf(server.Url("/界 %41")), "GET /%E7%95%8C%20%41  ");

    const HttpResponse gone = Get(server.Url("/gone"));
    EXPECT_EQ(gone.result, HttpResult::ProtocolError);
    EXPECT_EQ(gone.responseCode, 404);
    EXPECT_EQ(gone.error, "HTTP 404");
    EXPECT_EQ(AsText(gone.body), "GET /gone  ");
    // Three requests have been answered by now, all over one connection.
    EXPECT_EQ(server.ConnectionCount(), 1);
    // The line break would turn one header value into two headers. A response code of 0 shows that
    // no answer came back.
    EXPECT_EQ(Await(Fetch({.url = server.Url(), .headers = {{"A", "1\r\nB: 2"}}})).responseCode, 0);
}

TEST_F(Http, ANewConnectionToTheSameServerResumesItsTlsSession) {
    const HttpServer server(
        [](HttpCall& call) {
            // Closing after the reply forces the second request onto a new connection. The first
            // handshake has nothing to resume, so two connections give one resumption.
            call.Reply(200, call.target, "Connection: close\r\n");
            call.Drop();
        },
        &certificate);
    EXPECT_EQ(BodyOf(server.Url("/a")), "/a");
    EXPECT_EQ(BodyOf(server.Url("/b")), "/b");
    EXPECT_EQ(server.ConnectionCount(), 2);
    EXPECT_EQ(server.ResumedCount(), 1);
}

TEST_F(Http, ABodyIsDecodedAndWholeOrTheRequestFails) {
    const std::string plain(5 << 20, 'a');
    // Two complete gzip streams of 2.5 MiB plain text each are joined below. A decoder that
    // stopped at the end of the first would return half the body.
    const std::string half(AsText(Gzip(AsBytes(plain).first(plain.size() / 2))));
    const std::string coded = half + half;
    const std::string gzip = "Content-Encoding: gzip\r\n";
    // The same unknown coding fails differently by status: with 200 the data error is reported,
    // with 503 the status error takes precedence.
    const std::pair<HttpServer::Script, HttpResult> cases[] = {
        {[&](HttpCall& call) { call.Reply(200, coded, gzip); }, HttpResult::Success},
        {[&](HttpCall& call) { call.Reply(200, coded.substr(0, coded.size() - 1), gzip); },
         HttpResult::DataProcessingError},
        {[&](HttpCall& call) { call.Reply(200, "plain", gzip); }, HttpResult::DataProcessingError},
        {[&](HttpCall& call) { call.Reply(200, "?", "Content-Encoding: br\r\n"); },
         HttpResult::DataProcessingError},
        {[&](HttpCall& call) { call.Reply(503, "?", "Content-Encoding: br\r\n"); },
         HttpResult::ProtocolError},
        {[](HttpCall& call) {
             // Nine bytes are announced but five are sent before the drop, so the short body must
             // not pass as whole.
             call.SendHead(200, 9);
             call.Send("short");
             call.Drop();
         },
         HttpResult::ConnectionError}};
    for (const auto& [script, result] : cases) {
        const HttpServer server(script);
        const HttpResponse response = Get(server.Url());
        EXPECT_EQ(response.result, result) << response.error;
        EXPECT_TRUE(result != HttpResult::Success || AsText(response.body) == plain);
    }
}

TEST_F(Http, ABodyPastTheLimitIsCutOffThereAndRefused) {
    constexpr std::uint64_t Limit = 1'000'000;
    const std::string piece(64 << 10, 'a');
    // This decodes to 2,000,000 bytes, twice the limit, so the limit has to hold for the decoded
    // size.
    const std::string coded(AsText(Gzip(Bytes(2 * Limit))));
    std::atomic<bool> hasEnded = false;
    const HttpServer server([&](HttpCall& call) {
        if (call.target == "/endless") {
            call.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The loop has no end of its own: it runs until a send fails because the client has
            // hung up. The chunk size is written in hex, 65536 as 10000.
            while (call.Send(Format("{0:x}\r\n{1}\r\n", piece.size(), piece))) {
            }
            hasEnded = true;
        } else if (call.target == "/announced") {
            call.SendHead(200, 100 << 20);
            while (call.Send(piece)) {
            }
            hasEnded = true;
        } else if (call.target == "/coded") {
            call.Reply(200, coded, "Content-Encoding: gzip\r\n");
        } else {
            call.Reply(200, std::string(Limit, 'a'));
        }
    });
    for (const char* path : {"/endless", "/announced", "/coded"}) {
        SCOPED_TRACE(path);
        hasEnded = false;
        const HttpResponse response = Await(Fetch({.url = server.Url(path)}, {}, Limit));
        EXPECT_EQ(response.result, HttpResult::ConnectionError);
        EXPECT_EQ(response.responseCode, 200);
        EXPECT_EQ(response.error, "The answer is refused: it is longer than 1000000 bytes.");
        EXPECT_TRUE(response.body.empty());
        // The "/coded" branch replies once and leaves the flag alone, so waiting for it there
        // would be in vain. For the other two the wait shows that the client closed the
        // connection.
        if (std::string_view(path) != "/coded") {
            RunUntil([&] { return hasEnded.load(); });
        }
    }
    // A body of exactly the limit is still accepted.
    const HttpResponse whole = Await(Fetch({.url = server.Url("/whole")}, {}, Limit));
    EXPECT_EQ(whole.result, HttpResult::Success);
    EXPECT_EQ(whole.body.size(), Limit);
}

TEST_F(Http, ASilentServerIsLeftAtTheTimeOutOrAtAStop) {
    std::atomic<int> calls = 0;
    std::atomic<int> hangUps = 0;
    const HttpServer server([&](HttpCall& call) {
        ++calls;
        call.Stall();
        ++hangUps;
    });
    const std::stop_source stop;
    const auto stopped = Fetch({.url = server.Url()}, stop.get_token());
    // The stop must come after the request has reached the server, or there might be no connection
    // whose end could be counted.
    RunUntil([&] { return calls == 1; });
    stop.request_stop();
    // Checked before any further waiting: the fetch counts as cancelled as soon as the stop is
    // requested.
    EXPECT_TRUE(stopped.IsCanceled());
    RunUntil([&] { return hangUps == 1; });

    // The query must not show up in the error text.
    const HttpResponse late = Await(Fetch({.url = server.Url("/?secret"), .timeout = 50ms}));
    EXPECT_EQ(late.result, HttpResult::ConnectionError);
    EXPECT_THAT(late.error,
                testing::AllOf(HasSubstr("timed out"), testing::Not(HasSubstr("secret"))));
}

TEST_F(Http, NeitherACertificateNorARedirectLeadsSomewhereUnsafe) {
    const auto script = [](HttpCall& call) {
        call.target.size() > 1
            ? call.Reply(302, "moved", "Location: " + call.target.substr(2) + "\r\n")
            : call.Reply(200, "here");
    };
    const HttpServer plain(script);
    const HttpServer secure(script, &certificate);
    directory.Write("file", AsBytes("here"));

    EXPECT_EQ(BodyOf(plain.Url("/?" + plain.Url("/?" + secure.Url()))), "here");
    EXPECT_EQ(BodyOf(secure.Url("/?" + plain.Url())), "failed");
    // The step down from https is refused even though the chain began with plain http.
    EXPECT_EQ(BodyOf(plain.Url("/?" + secure.Url("/?" + plain.Url()))), "failed");
    // The file exists and holds "here", so following the redirect would show in the body.
    EXPECT_EQ(BodyOf(plain.Url("/?file://" + directory / "file")), "failed");
    EXPECT_EQ(BodyOf("FILE://" + directory / "file"), "failed");
    // Same server and port as before, with just the host replaced, so a known certificate is not
    // enough under another host.
    EXPECT_EQ(BodyOf("https://127.0.0.1" + secure.Url().substr(secure.Url().rfind(':'))), "failed");

    InstallService<IHttpClient>(Desktop::MakeHttpClient());
    EXPECT_EQ(BodyOf(secure.Url()), "failed");
}

TEST_F(Http, LocalAddressesAreTakenLiterally) {
    // The name holds characters that mean something in URLs, and a "!/" of its own. The jar
    // address below therefore has three "!/", and the split belongs at the middle one, after
    // ".zip".
    const std::string name = "界 100%41 #1?!/a";
    const Bytes large = Noise(3 << 20);
    directory.Write(name, large);
    directory.Write("empty", {});
    Bytes zip = Sample::MakeZip({{"assets/" + name, large}}, Sample::ZipMethod::Store);
    directory.Write(name + ".zip", zip);
    // The entry is stored uncompressed, so this flips one bit of its content and leaves all sizes
    // intact. The read must fail instead of returning altered bytes.
    zip[1000] ^= 1;
    directory.Write("damaged.zip", zip);

    const std::string jar = "jar:file://" + directory / name + ".zip!/assets/";
    EXPECT_TRUE(Get("file://" + directory / name).body == large);
    EXPECT_TRUE(Get(jar + name).body == large);
    EXPECT_EQ(BodyOf("file://" + directory / "empty"), "");
    for (const std::string& url :
         {jar + "none", "file://" + directory / "none", "file://" + directory.Path(),
          "jar:file://" + directory / "damaged.zip!/assets/" + name, std::string()}) {
        EXPECT_EQ(Get(url).result, HttpResult::ConnectionError) << url;
    }
}

TEST_F(Http, ABodyArrivesBetweenFramesAndNeverPilesUp) {
    struct Receiver final : IHttpReceiver {
        void OnHead(const HttpHead& /*head*/) override {}
        void OnData(ByteView data) override {
            total += data.size();
            largest = std::max(largest, data.size());
        }
        void OnComplete(const HttpOutcome& outcome) override { result = outcome.result; }

        std::size_t total = 0;
        std::size_t largest = 0;
        // Stays empty until completion, which is what ends the waiting loop below.
        std::optional<HttpResult> result;
    };
    const Bytes body(8 << 20);
    const Bytes coded = Gzip(body);
    directory.Write("file", body);
    std::atomic<int> calls = 0;
    const HttpServer server([&](HttpCall& call) {
        if (call.target == "/coded") {
            call.Reply(200, AsText(coded), "Content-Encoding: gzip\r\n");
        } else if (call.target == "/chunked") {
            call.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // 1024 chunks of 8192 bytes make up the same 8 MiB as the other bodies.
            for (std::size_t sent = 0; sent < body.size(); sent += 0x2000) {
                call.Send("2000\r\n" + std::string(0x2000, 'a') + "\r\n");
            }
            call.Send("0\r\n\r\n");
        } else {
            call.Reply(200, AsText(body));
        }
        calls += call.target == "/last" ? 1 : 0;
    });

    for (const std::string& url : {server.Url(), server.Url("/coded"), server.Url("/chunked"),
                                   "file://" + directory / "file"}) {
        SCOPED_TRACE(url);
        Receiver receiver;
        // Declared after the receiver, so it is destroyed first and does not outlive it.
        const auto transfer =
            GetService<IHttpClient>().Send({.url = url, .readAhead = 64 << 10}, receiver);
        // While the main thread is away, the client has time to fetch as much of both as it will.
        const int before = calls;
        const auto other = Fetch({.url = server.Url("/last")});
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // Yields without running frames, so nothing is taken from the first transfer meanwhile.
        // The deadline keeps a lost request from hanging the test.
        while (calls == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        // At most 3000 rounds of 10 ms, about 30 seconds; after that the empty result fails the
        // check.
        for (int round = 0; round < 3000 && !receiver.result; ++round) {
            FrameLoop::IdleUntil(std::chrono::steady_clock::now() + 10ms);
        }
        EXPECT_EQ(receiver.result, HttpResult::Success);
        EXPECT_EQ(receiver.total, body.size());
        // Had the 8 MiB body gathered while the main thread was away, it could arrive as one huge
        // piece. The bound also covers the gzip case, where little input expands to much output.
        EXPECT_LT(receiver.largest, 1 << 20);
    }
}

}  // namespace
}  // namespace QL::Platform
