/*
 * Drives the download manager against a scripted HTTP server and a temporary directory. The
 * fixture turns the manager's events into a trace of strings, so that a test can state exactly
 * which events it expects. A typical test writes what is to be there beforehand, where the
 * target's name with ".download" is the partial file, adds downloads, runs frames with RunAll, and
 * compares the trace, the files and the requests that the server saw. The manager belongs to
 * FrameworkEntry: after a Shutdown it must be fetched again and given new agents.
 */
#include <atomic>
#include <filesystem>
#include <thread>

#include "base/utility/verifier.h"
#include "core/framework_entry.h"
#include "desktop/http_client.h"
#include "platform/async/main_thread.h"
#include "platform/services/service.h"
#include "resource/download/download_manager.h"
#include "support/checks.h"
#include "support/http_server.h"

namespace QL::Download {
namespace {

using namespace Testing;
using Platform::Format;

// Two agents and a time-out of 30 s are what the tests reckon with. The event handlers hold this
// fixture's address, so the manager has to be shut down before the members go.
class Downloads : public testing::Test {
protected:
    Downloads() {
        Platform::InstallService<Platform::IHttpClient>(Desktop::MakeHttpClient());
        downloads.OnCreate({.MaxAgentCount = 2, .Timeout = 30});
        downloads.DownloadStart().Add([this](const std::any&, DownloadStartEventArgs& e) {
            trace.push_back(Format("start {0}", e.CurrentLength));
        });
        // Updates stay out of the trace, since their number depends on the pieces in which the
        // data arrives. What counts is the length reached.
        downloads.DownloadUpdate().Add(
            [this](const std::any&, DownloadUpdateEventArgs& e) { received = e.CurrentLength; });
        downloads.DownloadSuccess().Add([this](const std::any&, DownloadSuccessEventArgs& e) {
            trace.push_back(Format("success {0}", e.CurrentLength));
        });
        downloads.DownloadFailure().Add([this](const std::any&, DownloadFailureEventArgs& e) {
            trace.push_back(e.ErrorMessage);
        });
    }

    // Runs before the fixture's members are destroyed, so no handler can write to a trace that is
    // gone. A test may have shut down already.
    void TearDown() override { FrameworkEntry::Shutdown(); }

    // The frames pass no time, so waiting here, however long it takes, brings no download nearer
    // to its time-out.
    static void UpdateUntil(const std::function<bool()>& isDone) {
        RunUntil([&] {
            FrameworkEntry::Update(0, 0);
            return isDone();
        });
    }

    // Runs until no agent works and no task waits, then hands out the trace and leaves it empty. A
    // second call in the same test therefore returns the later events alone.
    Trace RunAll() {
        UpdateUntil(
            [&] { return downloads.WorkingAgentCount() + downloads.WaitingTaskCount() == 0; });
        return std::exchange(trace, {});
    }

    // "(none)" tells a file that is missing from one that is there but empty, a difference that
    // the tables of partial files rely on.
    [[nodiscard]] std::string Contents(std::string_view name) const {
        const auto bytes = directory.Read(name);
        return bytes ? std::string(AsText(*bytes)) : "(none)";
    }

    // The result is signed, as the manager takes it. The CRC-32 of "123456789", 0xCBF43926, thus
    // appears as -873187034 in a message below.
    static std::int32_t Crc(std::string_view text) {
        return Utility::Verifier::GetCrc32(AsBytes(text));
    }

    IDownloadManager& downloads = FrameworkEntry::GetModule<IDownloadManager>();
    TempDirectory directory;
    // Initialised from the directory, which must stay declared before it.
    const std::string target = directory / "a";
    Trace trace;
    std::int64_t received = 0;
};

// Four bytes are there, so the first request asks for "bytes=4-". An answer that is the whole
// file, or the range from 4 to the end, finishes in that one request. One that cannot be joined to
// the four bytes costs a second request, without a range. Either way there is a single start
// event, and the file ends up whole.
TEST_F(Downloads, ResumeOnlyWhereTheServerReallyGoesOn) {
    const std::string file = "0123456789";
    const std::string coded(AsText(Gzip(AsBytes(file))));
    // Makes a script that answers 206 with this body and range. The body and the range are copied
    // into the script, which outlives this call; the extra headers are literals and can stay a
    // pointer.
    const auto ranged = [](std::string body, const std::string& range, const char* more = "") {
        return [=, body = std::move(body)](HttpCall& call) {
            call.Reply(206, body, "Content-Range: " + range + "\r\n" + more);
        };
    };
    // The rows that need two requests have a range that begins at 2 instead of 4, one that stops
    // at 5 before the end, one whose total is unknown, one that can not be read, and a slice out
    // of gzip data, which is no slice of the file.
    const struct {
        HttpServer::Script answerToResume;
        std::size_t requestCount;
    } cases[] = {
        {[&](HttpCall& call) { call.ReplyWithFile(file); }, 1},
        {[](HttpCall& call) { call.Reply(200, "456789", "Content-Range: bytes 4-9/10\r\n"); }, 1},
        {[&](HttpCall& call) { call.Reply(200, file); }, 1},
        {[&](HttpCall& call) { call.Reply(200, coded, "Content-Encoding: gzip\r\n"); }, 1},
        {ranged("23456789", "bytes 2-9/10"), 2},
        {ranged("45", "bytes 4-5/10"), 2},
        {ranged("45", "bytes 4-5/*"), 2},
        {ranged("456789", "nonsense"), 2},
        {ranged(coded.substr(4, 6), "bytes 4-9/10", "Content-Encoding: gzip\r\n"), 2}};

    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        HttpServer server([&](HttpCall& call) {
            EXPECT_EQ(call.Header("Accept-Encoding"), "gzip");
            // The second request has no range and gets the whole file, whatever the row's first
            // answer was.
            call.Header("Range").empty() ? call.Reply(200, file) : row.answerToResume(call);
        });
        // The row before left a whole file here, and one with the right CRC-32 would count as
        // downloaded without a request.
        std::filesystem::remove(target);
        directory.Write("a.download", AsBytes("0123"));
        downloads.AddVerifyDownload(target, server.Url("/a"), Crc(file));
        EXPECT_THAT(RunAll(), ElementsAre("start 4", "success 10"));
        EXPECT_EQ(Contents("a") + Contents("a.download"), file + "(none)");
        const Trace requests = server.TakeRequests();
        EXPECT_EQ(requests.front(), "/a bytes=4-");
        EXPECT_EQ(requests.size(), row.requestCount);
    }
}

// The partial file "0123" survives an error that says nothing about it, and grows by bytes that
// fit the range. It goes when the server refuses the range with 416 or when the finished file
// fails its CRC-32. The target itself is never created.
TEST_F(Downloads, AFailureLeavesOnlyWhatCanBeResumed) {
    const std::string range = "Content-Range: bytes 4-9/10\r\n";
    const struct {
        HttpServer::Script script;
        std::string message;
        const char* partial;
    } cases[] = {
        {[](HttpCall& call) { call.Reply(500, "<p>Sorry</p>"); }, "HTTP 500", "0123"},
        {[](HttpCall& call) { call.Reply(202, "Wait"); }, "HTTP 202", "0123"},
        {[](HttpCall& call) {
             // The connection ends in the middle of a header's name, before there is any body to
             // judge.
             call.Send("HTTP/1.1 200 OK\r\nServer: x\r\nContent-Le");
             call.Drop();
         },
         "inside the headers", "0123"},
        {[&](HttpCall& call) { call.Reply(206, "456789!", range); }, "more than the range", "0123"},
        {[](HttpCall& call) { call.Reply(416, "<p>Sorry</p>"); }, "HTTP 416", "(none)"},
        {[&](HttpCall& call) {
             // Six bytes are promised and two sent, so four are missing. The two that came are
             // kept: "0123" becomes "012345".
             call.SendHead(206, 6, range);
             call.Send("45");
             call.Drop();
         },
         "4 bytes remaining", "012345"},
        {[&](HttpCall& call) { call.Reply(206, "45", range); }, "less than the range", "012345"},
        {[](HttpCall& call) { call.Reply(206, "9", "Content-Range: bytes 9-9/10\r\n"); },
         "part of the file", ""},
        {[](HttpCall& call) { call.Reply(200, "123456789"); },
         "Failed to verify downloaded file:" + target + ", [7] [-873187034]", "(none)"}};

    // One script answers every request of its row. In the row with "bytes 9-9/10" the second
    // request, which has no range, again gets a part. By then the partial file has been begun
    // anew, so it is empty rather than missing.
    for (const auto& [script, message, partial] : cases) {
        const HttpServer server(script);
        directory.Write("a.download", AsBytes("0123"));
        // The rows are about failures, so 7 need not match anything. Only the last row gets as far
        // as the check, and its message shows both values.
        downloads.AddVerifyDownload(target, server.Url(), 7);
        EXPECT_THAT(RunAll(), ElementsAre("start 4", HasSubstr(message)));
        EXPECT_EQ(Contents("a.download"), partial) << message;
        EXPECT_EQ(Contents("a"), "(none)");
    }
}

// The expected length bounds the file as it is written, after gzip is undone, and not merely what
// the headers promise. One byte too many discards the partial file as well, since what came can
// not be the file. Too few bytes are kept, for they can be resumed.
TEST_F(Downloads, NoBytePastTheExpectedLengthIsKeptWhateverTheServerAnnounces) {
    const std::string file = "0123456789";
    const std::string codedTooLong(AsText(Gzip(AsBytes(file + "!"))));
    const std::optional<std::int64_t> length = 10;
    const struct {
        HttpServer::Script script;
        std::optional<std::int64_t> expectedLength;
        std::string outcome;
        const char* partial;
        const char* whole;
    } cases[] = {
        {[&](HttpCall& call) { call.Reply(200, file); }, length, "success 10", "(none)",
         "0123456789"},
        {[&](HttpCall& call) { call.Reply(200, file + "!"); }, length,
         "The server sent more than the file's length of 10 bytes.", "(none)", "(none)"},
        {[&](HttpCall& call) {
             // No length is announced, so the end of the connection would be the end of the file.
             // The loop goes on until Send fails, which means that the client has to hang up by
             // itself.
             call.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
             while (call.Send(file)) {
             }
         },
         length, "more than the file's length", "(none)", "(none)"},
        {[&](HttpCall& call) { call.Reply(200, codedTooLong, "Content-Encoding: gzip\r\n"); },
         length, "more than the file's length", "(none)", "(none)"},
        {[](HttpCall& call) { call.Reply(206, "456789!", "Content-Range: bytes 4-10/11\r\n"); },
         length, "more than the file's length", "(none)", "(none)"},
        {[&](HttpCall& call) {
             // Ten bytes follow a head that announces five, and the announced five are what
             // counts. The row that expects 10 is therefore too short, while the same answer
             // without an expected length is a success.
             call.SendHead(200, 5);
             call.Send(file);
         },
         length, "The server sent 5 bytes of a file of 10.", "01234", "(none)"},
        {[&](HttpCall& call) {
             call.SendHead(200, 5);
             call.Send(file);
         },
         std::nullopt, "success 5", "(none)", "01234"}};

    for (const auto& row : cases) {
        SCOPED_TRACE(row.outcome);
        const HttpServer server(row.script);
        // A row that succeeds leaves its file behind, which would settle the next row without
        // asking its server.
        std::filesystem::remove(target);
        directory.Write("a.download", AsBytes("0123"));
        downloads.AddDownload(target, server.Url(), {.expectedLength = row.expectedLength});
        EXPECT_THAT(RunAll(), ElementsAre("start 4", HasSubstr(row.outcome)));
        EXPECT_EQ(Contents("a.download"), row.partial);
        EXPECT_EQ(Contents("a"), row.whole);
    }
}

// A partial file or a target that is there is measured against the expected length before it is
// used, which decides whether the server is asked at all.
TEST_F(Downloads, WhatIsThereAlreadyCountsOnlyAtTheExpectedLength) {
    const std::string file = "0123456789";
    HttpServer server([&](HttpCall& call) { call.ReplyWithFile(file); });
    // Longer than the file can be: it is dropped, not resumed.
    directory.Write("a.download", Noise(5 << 20));
    // It starts at 0 and not at 5242880, so the large partial file is gone by the time of the
    // start event.
    downloads.AddVerifyDownload(target, server.Url("/a"), Crc(file), {.expectedLength = 10});
    EXPECT_THAT(RunAll(), ElementsAre("start 0", "success 10"));

    // Five bytes where ten are expected are no finished target, though without an expected length
    // they would count as one.
    directory.Write("b", AsBytes("01234"));
    downloads.AddDownload(directory / "b", server.Url("/b"), {.expectedLength = 10});
    EXPECT_THAT(RunAll(), ElementsAre("start 0", "success 10"));
    EXPECT_EQ(Contents("a") + Contents("b"), file + file);

    // A partial file of the whole length leaves the server nothing to send: its CRC-32 decides.
    directory.Write("c.download", AsBytes(file));
    downloads.AddVerifyDownload(directory / "c", server.Url("/c"), Crc(file),
                                {.expectedLength = 10});
    EXPECT_THAT(RunAll(), ElementsAre("start 10", "success 10"));
    directory.Write("d.download", AsBytes("9876543210"));
    downloads.AddVerifyDownload(directory / "d", server.Url("/d"), Crc(file),
                                {.expectedLength = 10});
    // The length was right and the content wrong, so neither the target nor the partial file is
    // left to be tried again.
    EXPECT_THAT(RunAll(), ElementsAre("start 10", HasSubstr("Failed to verify")));
    EXPECT_EQ(Contents("c") + Contents("d") + Contents("d.download"), file + "(none)(none)");
    // The downloads of c and d never reached the server.
    EXPECT_THAT(server.TakeRequests(), ElementsAre("/a", "/b"));
    EXPECT_FAILS(downloads.AddDownload(target, server.Url(), {.expectedLength = -1}),
                 "Download length is invalid.");
}

// A download that ends before it could start, as one whose target is whole does, keeps its place
// among the starts: the one after it says that it started only after the one before it did.
TEST_F(Downloads, ATargetThatIsWholeKeepsTheStartsInTheirOrder) {
    // 16 MiB in all, of which 12 MiB, or 12582912 bytes, are there at first. The length of the
    // second part is what the range request below asks for.
    const std::string large(AsText(Noise(16 << 20)));
    HttpServer server(
        [&](HttpCall& call) { call.ReplyWithFile(call.target == "/a" ? large : "c"); });
    Trace starts;
    downloads.DownloadStart().Add([&](const std::any&, DownloadStartEventArgs& e) {
        starts.push_back(std::filesystem::path(e.DownloadPath).filename().string());
    });
    // A worker hashes what is there of it, which takes longer than the others need.
    directory.Write("a.download", AsBytes(large).first(12 << 20));
    directory.Write("b", AsBytes("b"));
    // The first two take the two agents. The one for b ends at once, since its target is there,
    // and its agent goes on to c while a is still being hashed.
    downloads.AddVerifyDownload(directory / "a", server.Url("/a"), Crc(large));
    downloads.AddDownload(directory / "b", server.Url("/b"));
    downloads.AddDownload(directory / "c", server.Url("/c"));
    // How the end of a falls among the events of the others is left open. The order of the starts
    // is checked on its own below.
    EXPECT_THAT(RunAll(), testing::UnorderedElementsAre("start 12582912", "success 16777216",
                                                        "success 0", "start 0", "success 1"));
    EXPECT_THAT(starts, ElementsAre("a", "c"));
    // Compared outside the matcher, so that a failure does not print 16 MiB.
    EXPECT_TRUE(Contents("a") == large);
    EXPECT_EQ(Contents("b") + Contents("c"), "bc");
    EXPECT_THAT(server.TakeRequests(), testing::UnorderedElementsAre("/a bytes=12582912-", "/c"));
}

// Goes through one target in several states: taken as it is without a CRC-32 or with the right
// one, replaced when the CRC-32 is wrong, and left alone when the download is removed while the
// file is being checked.
TEST_F(Downloads, ATargetThatIsThereCountsUnlessItsCrcIsWrong) {
    // Too large to be hashed inside a frame.
    const std::string large(AsText(Noise(5 << 20)));
    HttpServer server([&](HttpCall& call) { call.ReplyWithFile(large); });
    directory.Write("a", AsBytes("old"));
    downloads.AddDownload(target, server.Url());
    downloads.AddVerifyDownload(target, server.Url(), Crc("old"));
    EXPECT_THAT(RunAll(), ElementsAre("success 0", "success 0"));

    // "old" does not have this CRC-32, so the download goes on from the partial file at 3 MiB, or
    // 3145728 bytes, and replaces the target.
    directory.Write("a.download", AsBytes(large).first(3 << 20));
    downloads.AddVerifyDownload(target, server.Url(), Crc(large));
    EXPECT_THAT(RunAll(), ElementsAre("start 3145728", "success 5242880"));
    EXPECT_TRUE(Contents("a") == large);

    downloads.AddVerifyDownload(target, server.Url(), Crc(large));
    // Each of these frames lasts 1000 s of the time that the time-out of 30 s counts.
    FrameworkEntry::Update(0, 1000);
    FrameworkEntry::Update(0, 1000);
    EXPECT_THAT(trace, IsEmpty()) << "A worker hashes it, and that is no time-out.";
    EXPECT_THAT(RunAll(), ElementsAre("success 0"));
    // Of the four downloads so far only the one that replaced "old" asked the server.
    EXPECT_EQ(server.TakeRequests().size(), 1);

    // Were it to go on, the wrong CRC-32 would cost the target its content. The next download
    // keeps frames running long enough for such a late result to show.
    const int removed = downloads.AddVerifyDownload(target, server.Url(), 0);
    FrameworkEntry::Update(0, 0);
    EXPECT_TRUE(downloads.RemoveDownload(removed));
    downloads.AddDownload(directory / "b", server.Url());
    EXPECT_THAT(RunAll(), ElementsAre("start 0", "success 5242880"));
    EXPECT_TRUE(Contents("a") == large) << "The removed download went on.";
}

// Time adds up only while nothing arrives. Two silent spells of 29 s with data after each pass,
// and a third one fails as soon as it reaches 30 s.
TEST_F(Downloads, TimeOutOnlyAfterThatLongWithoutData) {
    std::atomic<int> allowed = 0;
    const HttpServer server([&](HttpCall& call) {
        call.SendHead(200, 9);
        for (int sent = 0; sent < 2; ++sent) {
            // Waits while the count still equals the pieces sent, so each increment below lets
            // exactly one "ab" through.
            allowed.wait(sent);
            call.Send("ab");
        }
        call.Stall();
    });
    // Two bytes stay in memory and four are written, which is why the file is empty after the
    // first piece and holds "abab" after the second.
    downloads.SetFlushSize(4);
    downloads.AddDownload(directory / "new/a", server.Url());
    // Set after the download was added, this does not touch it: it keeps the 30 s that held
    // before.
    downloads.SetTimeout(1);
    FrameworkEntry::Update(0, 0);
    for (const char* flushed : {"", "abab"}) {
        // The first argument may be as large as it likes, for the time-out counts the second.
        FrameworkEntry::Update(1000, 29);
        ++allowed;
        allowed.notify_one();
        // A worker writes what has been handed over.
        UpdateUntil(
            [&] { return received == allowed * 2 && Contents("new/a.download") == flushed; });
    }
    // 29 s pass without an event; the one second that follows completes the 30.
    FrameworkEntry::Update(0, 29);
    EXPECT_THAT(trace, ElementsAre("start 0"));
    FrameworkEntry::Update(0, 1);
    EXPECT_THAT(RunAll(), ElementsAre("start 0", "Timeout"));
    EXPECT_EQ(Contents("new/a.download"), "abab");
}

// What fitted on the disk stays in the partial file and is the starting point of the next try,
// down to the last byte: after room for 299999 bytes, one byte is left to fetch.
TEST_F(Downloads, AFullDiskFailsTheDownloadWhichGoesOnLater) {
    const std::string file(AsText(Noise(300'000)));
    const HttpServer server([&](HttpCall& call) { call.ReplyWithFile(file); });
    for (const std::size_t room : {1000, 299'999}) {
        // Lasts for one turn of the loop, so there is room again for the downloads after it.
        const FullDisk fullDisk(room);
        downloads.AddDownload(target, server.Url());
        EXPECT_THAT(RunAll(), ElementsAre(HasSubstr("start"), HasSubstr("File too large")));
    }
    // A file stands where the target's directory would have to be, so the download fails without
    // having started.
    directory.Write("file", {});
    downloads.AddDownload(directory / "file/a", server.Url());
    EXPECT_THAT(RunAll(), ElementsAre(HasSubstr("Not a directory")));

    downloads.AddDownload(target, server.Url());
    EXPECT_THAT(RunAll(), ElementsAre("start 299999", "success 300000"));
    EXPECT_TRUE(Contents("a") == file);
}

// Four tasks wait while the manager is paused, so priority and not the order of adding decides:
// the two for "a" with 2, then b with 1, then c. Two agents could take both tasks for "a", but the
// second has to wait for the first, so b goes ahead of it.
TEST_F(Downloads, StartByPriorityAndOneAtATimeForEachTarget) {
    HttpServer server([](HttpCall& call) { call.Reply(200, call.target); });
    downloads.SetPaused(true);
    downloads.AddDownload(directory / "c", server.Url("/c"), {.tag = "late"});
    const int first =
        downloads.AddDownload(target, server.Url("/first"), {.priority = 2, .userData = 5});
    // The same file as the target by another path, although the directory "x" does not exist yet.
    // The two must be recognised as one from the path alone.
    downloads.AddDownload(directory / "x/../a", server.Url("/second"), {.priority = 2});
    downloads.AddDownload(directory / "b", server.Url("/b"), {.priority = 1});
    FrameworkEntry::Update(0, 0);
    EXPECT_EQ(downloads.WaitingTaskCount(), 4);

    downloads.SetPaused(false);
    // Setting up a second time keeps the tasks that wait and adds no agents.
    downloads.OnCreate({.MaxAgentCount = 2, .Timeout = 30});
    FrameworkEntry::Update(0, 0);
    EXPECT_EQ(downloads.GetDownloadInfo(first).Status(), TaskStatus::Doing);
    EXPECT_EQ(downloads.GetDownloadInfo(first).Description(), target);
    // Both agents are busy, so the task with this tag is still waiting and can be removed.
    EXPECT_EQ(downloads.RemoveDownloads("late"), 1);
    // Now "x/../a" can be opened. The second task finds the file that the first one made and
    // succeeds without a request.
    std::filesystem::create_directory(directory / "x");
    RunAll();
    EXPECT_THAT(server.TakeRequests(), testing::UnorderedElementsAre("/first", "/b"));
    EXPECT_EQ(Contents("a"), "/first");

    EXPECT_FAILS(downloads.AddDownload("", "a"), "Download path is invalid.");
    EXPECT_FAILS(downloads.AddDownload("a", ""), "Download uri is invalid.");
    // From here on the fixture's reference leads nowhere. The manager fetched below is a new one,
    // without agents.
    FrameworkEntry::Shutdown();
    EXPECT_FAILS(FrameworkEntry::GetModule<IDownloadManager>().AddDownload("a", "a"),
                 "You must add download agent first.");
}

// As the player waits for the next frame, it runs what the HTTP service and the writer hand back,
// which ends a download; its agent then takes the next one at once, with the events in their
// order. Between two frames that goes on for a quarter of the frame's length, however many files
// it takes; after that the free agents wait for the next frame.
TEST_F(Downloads, AnAgentTakesTheNextDownloadBetweenFrames) {
    const HttpServer server([](HttpCall& call) { call.Reply(200, call.target); });
    Trace events;
    const auto nameOf = [](const DownloadEventArgs& e) {
        return std::filesystem::path(e.DownloadPath).filename().string();
    };
    // The handler refers to this variable, so the second half of the test can slow it down without
    // another handler.
    std::chrono::milliseconds handlerTime{0};
    downloads.DownloadStart().Add([&](const std::any&, DownloadStartEventArgs& e) {
        events.push_back("start " + nameOf(e));
    });
    downloads.DownloadSuccess().Add([&](const std::any&, DownloadSuccessEventArgs& e) {
        events.push_back("success " + nameOf(e));
        std::this_thread::sleep_for(handlerTime);
    });
    const auto successes = [&] {
        return std::ranges::count_if(
            events, [](const std::string& e) { return e.starts_with("success "); });
    };
    // Does the work between frames without a frame: it never calls Update. The deadline of 30 s
    // lets a lost callback fail the test instead of hanging it.
    const auto runBetweenFrames = [&](std::int64_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (successes() < count && std::chrono::steady_clock::now() < deadline) {
            std::ignore = Platform::MainThread::WaitForPosted(deadline);
            Platform::MainThread::RunPosted();
        }
    };
    const Trace names = {"a", "b", "c", "d", "e", "f"};
    for (const std::string& name : names) {
        downloads.AddDownload(directory / name, server.Url("/" + name));
    }
    // A frame of a second leaves a quarter of a second: more than the six need.
    FrameworkEntry::Update(0, 1);
    runBetweenFrames(std::ssize(names));
    EXPECT_EQ(successes(), std::ssize(names));
    EXPECT_EQ(downloads.WaitingTaskCount(), 0);

    // Goes through the events in order. No more than two downloads may run at once, each start
    // must come before its success, and the starts must keep the order of adding.
    Trace starts;
    int running = 0;
    for (const std::string& event : events) {
        running += event.starts_with("start ") ? 1 : -1;
        EXPECT_LE(running, 2) << event;
        if (event.starts_with("start ")) {
            starts.push_back(event.substr(6));
        } else {
            EXPECT_LT(std::ranges::find(events, "start " + event.substr(8)),
                      std::ranges::find(events, event));
        }
    }
    EXPECT_EQ(starts, names);
    EXPECT_EQ(events.size(), 2 * names.size());
    EXPECT_EQ(Contents("f"), "/f");

    // Handlers that take longer than a quarter of a frame of 20 ms spend the time at once.
    events.clear();
    handlerTime = std::chrono::milliseconds(10);
    for (const std::string& name : names) {
        downloads.AddDownload(directory / ("again-" + name), server.Url("/" + name));
    }
    FrameworkEntry::Update(0, 0.02F);
    // A quarter of 20 ms is 5 ms, and one handler takes 10. The two downloads under way end, but
    // no agent takes another: four of the six still wait until the next frame starts two of them.
    runBetweenFrames(2);
    EXPECT_EQ(successes(), 2);
    EXPECT_EQ(downloads.WaitingTaskCount(), 4);
    EXPECT_EQ(downloads.FreeAgentCount(), 0);
    FrameworkEntry::Update(0, 0.02F);
    EXPECT_EQ(downloads.WaitingTaskCount(), 2);
    RunAll();
    EXPECT_EQ(successes(), std::ssize(names));
}

// For each kind of event, one handler removes the download that the event is about, adds another
// for the same path and throws. The manager has to log the exception, call the next handler all
// the same, finish the new download and get back its agents and pooled objects.
TEST_F(Downloads, HandlersMayRemoveAddAndThrow) {
    const std::string file(AsText(Noise(100'000)));
    const HttpServer server([&](HttpCall& call) {
        call.target == "/failure" ? call.Reply(404, "") : call.ReplyWithFile(file);
    });
    int heard = 0;
    // Generic because the four events have types of their own; the handlers take the base of their
    // arguments. The test for a value comes first, as any_cast throws on an empty one.
    const auto meddleWith = [&](auto& handlers, const std::string& moment) {
        handlers.Add([&, moment](const std::any& sender, const DownloadEventArgs& e) {
            if (e.UserData.has_value() && std::any_cast<std::string>(e.UserData) == moment) {
                auto& manager = *std::any_cast<IDownloadManager*>(sender);
                EXPECT_TRUE(manager.RemoveDownload(e.SerialId));
                // The new download carries no user data, so the handlers leave it alone and this
                // happens once for each kind. Its address is not "/failure" either, so it gets the
                // file.
                manager.AddVerifyDownload(e.DownloadPath, server.Url(), Crc(file));
                throw std::runtime_error(moment);
            }
        });
        handlers.Add([&, moment](const std::any&, const DownloadEventArgs& e) {
            heard += e.UserData.has_value() && std::any_cast<std::string>(e.UserData) == moment;
        });
        downloads.AddDownload(directory / moment, server.Url("/" + moment), {.userData = moment});
    };
    meddleWith(downloads.DownloadStart(), "start");
    meddleWith(downloads.DownloadUpdate(), "update");
    meddleWith(downloads.DownloadSuccess(), "success");
    meddleWith(downloads.DownloadFailure(), "failure");
    RunAll();

    EXPECT_EQ(TakeErrors().size(), 4);
    EXPECT_EQ(heard, 4);
    for (const char* name : {"start", "update", "success", "failure"}) {
        EXPECT_TRUE(Contents(name) == file) << name;
    }
    EXPECT_EQ(downloads.FreeAgentCount(), 2);
    EXPECT_EQ(InUse<DownloadTask>() + InUse<DownloadUpdateEventArgs>(), 0);
}

// Between frames, the success of one download either ends in its agent's own callback or lets the
// agent take the next, whose target is there already, in the hand-over that follows. A handler that
// shuts down from either gets its shutdown once the module is out of that work.
TEST_F(Downloads, AShutdownFromAHandlerBetweenFramesWaitsUntilTheModuleIsOutOfItsWork) {
    // The file a arrives whole, while b stalls and holds its agent for good. That leaves the agent
    // of a to take c, whose file is there already.
    const HttpServer server([](HttpCall& call) {
        if (call.target == "/a") {
            call.Reply(200, "a");
        } else {
            call.SendHead(200, 9);
            call.Send("half");
            call.Stall();
        }
    });
    const struct {
        std::string quitter;
        Trace successes;
    } cases[] = {{"a", {"a"}}, {"c", {"a", "c"}}};
    for (const auto& [quitter, successes] : cases) {
        SCOPED_TRACE(quitter);
        // Fetched anew in each round, because the handler of the round before shut the module
        // down.
        auto& manager = FrameworkEntry::GetModule<IDownloadManager>();
        manager.OnCreate({.MaxAgentCount = 2, .Timeout = 30});
        Trace events;
        manager.DownloadSuccess().Add([&, quitter](const std::any&, DownloadSuccessEventArgs& e) {
            events.push_back(std::filesystem::path(e.DownloadPath).filename().string());
            if (events.back() == quitter) {
                FrameworkEntry::Shutdown();
            }
        });
        std::filesystem::remove(directory / "a");
        directory.Write("c", AsBytes("c"));
        manager.AddDownload(directory / "a", server.Url("/a"));
        manager.AddDownload(directory / "b", server.Url("/b"));
        manager.AddDownload(directory / "c", server.Url("/c"));
        FrameworkEntry::Update(0, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::ranges::count(events, quitter) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::ignore = Platform::MainThread::WaitForPosted(deadline);
            Platform::MainThread::RunPosted();
        }
        ASSERT_EQ(std::ranges::count(events, quitter), 1);
        // The handler has asked for the shutdown, but the module is still in the middle of its
        // callback and keeps its two agents.
        EXPECT_EQ(manager.TotalAgentCount(), 2);

        // This call carries out the shutdown. The reference above must not be used after it; the
        // module fetched next is a new one, without agents.
        Platform::MainThread::RunPosted();
        EXPECT_EQ(FrameworkEntry::GetModule<IDownloadManager>().TotalAgentCount(), 0);
        EXPECT_EQ(events, successes);
        // The part of b that had arrived would otherwise be there in the next round.
        std::filesystem::remove(directory / "b.download");
    }
}

// Four of nine bytes arrive and then nothing more. The shutdown writes them out for a later resume
// and raises no failure event.
TEST_F(Downloads, AShutdownKeepsWhatHasArrived) {
    const HttpServer server([](HttpCall& call) {
        call.SendHead(200, 9);
        call.Send("half");
        call.Stall();
    });
    downloads.AddDownload(target, server.Url());
    UpdateUntil([&] { return received == 4; });
    // Four bytes within a frame of one second make a speed of 4.
    FrameworkEntry::Update(0, 1);
    EXPECT_EQ(downloads.CurrentSpeed(), 4);
    FrameworkEntry::Shutdown();
    EXPECT_EQ(Contents("a.download"), "half");
    EXPECT_THAT(trace, ElementsAre("start 0"));
}

}  // namespace
}  // namespace QL::Download
