/*
 * Runs the player against CDNs that answer wrongly, on sandboxes damaged on disk and with altered
 * manifests, then checks that later healthy launches still reach the published bytes. FaultyCdn
 * serves the published trees and lets a case's fault take over a request, while WatchedCall wraps
 * the call to record how large the download cache grows. The cases are tables of a name and a
 * function that the parameterised tests run one by one. Findings are gathered as text, empty for
 * success, and the tests end in Recovery, so anything that judges the faulty launch alone has to
 * come before it.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "faults/fault_support.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/memory_stream.h"
#include "resource/manifest/manifest_file.h"
#include "resource/manifest/resource_manifest_serializer.h"
#include "sample/services.h"
#include "support/checks.h"
#include "support/http_server.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;
using Platform::Format;

/// What a faulty launch and the healthy ones after it did wrong; empty when nothing.
std::string Recovery(const PlayerProcess::Finished& faulty, const std::string& data,
                     const std::string& accountUrl, const std::string& cdn) {
    std::string faults;
    // A launch that hands over in spite of its fault is accepted; only one that did not is held to
    // the rules for failing.
    if (!HandedOverWell(faulty)) {
        faults += FailureFaults(faulty);
    }
    // Looked at before the healthy launches, which use the same data directory and could hide what
    // the faulty one did to it.
    faults += SettingsDamage(data);
    return faults + HealthyLaunchFaults(data, accountUrl, cdn + "/Android");
}

/// Bytes under `folder`, in all its files, which may come and go meanwhile.
std::uintmax_t SizeOf(const fs::path& folder) {
    // Errors go into error codes and not exceptions, because the player may delete files during
    // the walk. A folder that does not exist yet ends the loop at once and gives 0.
    std::uintmax_t size = 0;
    std::error_code walking;
    for (fs::recursive_directory_iterator entry(folder, walking), end; !walking && entry != end;
         entry.increment(walking)) {
        std::error_code sizing;
        const std::uintmax_t length = fs::file_size(entry->path(), sizing);
        // On failure file_size returns the largest uintmax_t, which would wrap the sum, so an
        // entry that has vanished or has no size to give counts as 0.
        size += sizing ? 0 : length;
    }
    return size;
}

/// What the download cache of `data` held beyond what the CDN publishes and what each of the
/// sample's four download agents may have read ahead, at its fullest while the CDN sent (`peak`)
/// and after the launch; empty when it was not more. A cache that is cut down only once a
/// download has failed passes the second and not the first.
std::string CacheFaults(const std::string& data, std::uintmax_t peak) {
    constexpr std::uintmax_t ReadAhead = 512 << 10;
    // 512 << 10 is 524288 bytes, so four agents add 2097152. With 1000000 bytes published, the
    // cache may hold 3097152 bytes, and one more is a fault.
    const std::uintmax_t bound = SizeOf(FirstCdn + "/Android") + 4 * ReadAhead;
    const auto fault = [bound](std::uintmax_t held, const char* when) -> std::string {
        return held > bound ? Format("the download cache held {0} bytes {1}, more than {2}\n", held,
                                     when, bound)
                            : "";
    };
    return fault(peak, "while the CDN sent") +
           fault(SizeOf(fs::path(data) / "TempDownload"), "after the launch");
}

/// Answers as `call` does, and after each send raises `peak` to the size of `cache` if it is
/// more.
class WatchedCall final : public HttpCall {
public:
    // The base is copied from `call` so that faults can read the request's target from the
    // wrapper. The call itself is kept by reference and must outlive it.
    WatchedCall(HttpCall& call, fs::path cache, std::atomic<std::uintmax_t>& peak)
        : HttpCall(call), m_Call(call), m_Cache(std::move(cache)), m_Peak(peak) {}

    bool Send(std::string_view bytes) override {
        // The result is handed back unchanged, since a fault that sends without end stops only
        // when Send answers false.
        const bool sent = m_Call.Send(bytes);
        const std::uintmax_t held = SizeOf(m_Cache);
        // Several calls may raise the peak at once. A failed exchange reloads `seen`: with 300
        // held and a peak of 200 that another thread lifts to 250, the loop tries again and stores
        // 300; had it been lifted to 400, the loop would end and leave that.
        for (std::uintmax_t seen = m_Peak;
             held > seen && !m_Peak.compare_exchange_weak(seen, held);) {
        }
        return sent;
    }

    void Drop() override { m_Call.Drop(); }
    void Stall() override { m_Call.Stall(); }

private:
    HttpCall& m_Call;
    fs::path m_Cache;
    std::atomic<std::uintmax_t>& m_Peak;
};

/// A CDN that serves the sample's update, or the one after it once `second` is set, and keeps
/// the files of both, as a CDN that has been published to twice does. While `faulty` is set,
/// `fault` decides first, by the request and the bytes that would be sent, and answers true when
/// it answered; and each send then measures the download cache `cache`, if one is given.
class FaultyCdn {
public:
    using Fault = std::function<bool(HttpCall& call, const std::string& file, int asked)>;

    explicit FaultyCdn(Fault fault, fs::path cache = {})
        : m_Fault(std::move(fault)), m_Cache(std::move(cache)) {}

    // Measuring walks the cache after each send, so the wrapper is used only while `faulty` is set
    // and a cache was given.
    void Serve(HttpCall& call) {
        if (faulty && !m_Cache.empty()) {
            WatchedCall watched(call, m_Cache, m_CachePeak);
            Answer(watched);
        } else {
            Answer(call);
        }
    }

    /// The most that the download cache held after a send while `faulty` was set.
    [[nodiscard]] std::uintmax_t CachePeak() const { return m_CachePeak; }

    // Atomic, like `second`, because a test or a fault changes it while other calls may be in
    // progress.
    std::atomic<bool> faulty = true;
    std::atomic<bool> second = false;

private:
    void Answer(HttpCall& call) {
        // The tree of the version now published. It is chosen before the fault runs, so a fault
        // that sets `second` does not change the file for its own request.
        const std::string& first = second ? SecondCdn : FirstCdn;
        auto file = Platform::ReadFile(first + call.target);
        // Other files fall back to the other version's tree, so a launch that has read the older
        // manifest can still fetch what it lists. A manifest does not, as it decides which version
        // the launch goes for.
        if (!file && !call.target.ends_with(Resource::ResManifestFileName)) {
            file = Platform::ReadFile((second ? FirstCdn : SecondCdn) + call.target);
        }
        if (!file) {
            call.Reply(404, "<p>Not here</p>");
            return;
        }
        int asked = 0;
        {
            const std::scoped_lock lock(m_Mutex);
            // The first request for a target gives 0, the next 1, over all launches on this CDN.
            // The lock covers the count alone, so a fault that stalls while answering does not
            // block other requests here.
            asked = m_Asked[call.target]++;
        }
        const std::string bytes(AsText(*file));
        // The fault is not called at all once `faulty` is cleared. While it is set, a fault that
        // returns false must have sent nothing, because the whole file follows.
        if (!faulty || !m_Fault(call, bytes, asked)) {
            call.ReplyWithFile(bytes);
        }
    }

    Fault m_Fault;
    fs::path m_Cache;
    std::atomic<std::uintmax_t> m_CachePeak = 0;
    std::mutex m_Mutex;
    std::map<std::string, int> m_Asked;
};

/// A parameterised test's name: that of its case.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Most faults let the manifest through by this test, since without it the launch would not get as
// far as the downloads they disturb.
bool IsManifest(const HttpCall& call) {
    return call.target.ends_with(Resource::ResManifestFileName);
}

// One way for the CDN to misbehave and what the launch must show for it. An empty `reason` skips
// the checks on the last error and on the player's time-out, for cases where the launch may well
// succeed.
struct ServerCase {
    std::string name;
    FaultyCdn::Fault fault;
    /// Launches with the fault before the healthy ones.
    int faultyLaunches = 1;
    /// Seconds that a faulty launch is given. One that fails waits for the player to retry.
    int timeout = 4;
    /// What the faulty launch's last error says.
    std::string reason;
    /// Whether a faulty launch has to resume a download.
    bool resumes = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages in place
// of the object's bytes.
void PrintTo(const ServerCase& served, std::ostream* out) {
    *out << served.name;
}

std::vector<ServerCase> ServerCases() {
    // Makes a fault for one status code. The code is captured by value, as the fault is called
    // long after this function has returned.
    const auto answering = [](int code) {
        return [code](HttpCall& call, const std::string&, int) {
            if (IsManifest(call)) {
                return false;
            }
            call.Reply(code, Format("<html><body>Error {0}</body></html>", code));
            return true;
        };
    };
    return {
        {"DropsInMidBody",
         [](HttpCall& call, const std::string& file, int) {
             // Half of a file of one byte is nothing, so such files are served whole. One of 1001
             // bytes is announced as 1001, and the connection drops after 500.
             if (IsManifest(call) || file.size() < 2) {
                 return false;
             }
             call.SendHead(200, file.size());
             call.Send(std::string_view(file).substr(0, file.size() / 2));
             call.Drop();
             return true;
         },
         1, 4, "transfer closed"},
        // The download's own time-out, 30 s in the sample's launch scene, ends the wait.
        {"Stalls",
         [](HttpCall& call, const std::string&, int) {
             if (IsManifest(call)) {
                 return false;
             }
             // The 35 s that this case gives the launch must stay above those 30 s, or the launch
             // would end before the download reports its time-out.
             call.Stall();
             return true;
         },
         1, 35, "Timeout"},
        // The first launch leaves halves behind; the second asks for the rest, and gets it all.
        {"IgnoresRange",
         [](HttpCall& call, const std::string& file, int asked) {
             if (IsManifest(call) || file.size() < 2) {
                 return false;
             }
             // The count runs on from the first launch to the second, so a later request for the
             // same file lands in the other branch and gets status 200 with the full body, even if
             // it asked for a range.
             if (asked == 0) {
                 call.SendHead(200, file.size());
                 call.Send(std::string_view(file).substr(0, file.size() / 2));
                 call.Drop();
             } else {
                 call.Reply(200, file);
             }
             return true;
         },
         2, 4, "", true},
        {"Answers404WithABody", answering(404), 1, 4, "HTTP 404"},
        {"Answers416WithABody", answering(416), 1, 4, "HTTP 416"},
        {"Answers500WithABody", answering(500), 1, 4, "HTTP 500"},
        {"AnswersTheManifestWith500",
         [](HttpCall& call, const std::string&, int) {
             // The condition is the reverse of the other cases: here the files are served and the
             // manifest fails, which the expected reason shows by naming it.
             if (!IsManifest(call)) {
                 return false;
             }
             call.Reply(500, "<html><body>Error 500</body></html>");
             return true;
         },
         1, 4, "ResManifest.dat: HTTP 500"},
        {"GzipsTheBody",
         [](HttpCall& call, const std::string& file, int) {
             // The manifest is packed too. No reason is set, so the launch may hand over or fail
             // in order, and the later launches decide.
             const Bytes packed = Gzip(AsBytes(file));
             call.Reply(200, AsText(packed), "Content-Encoding: gzip\r\n");
             return true;
         }},
        {"SendsMoreThanTheFile",
         [](HttpCall& call, const std::string& file, int) {
             if (IsManifest(call)) {
                 return false;
             }
             const std::string more(64 << 10, 'x');
             // The head counts the extra 65536 bytes, so the transfer is sound as HTTP: a file of
             // 1000 bytes is announced as 66536. Only the length that the player expects of the
             // file can show the excess.
             call.SendHead(200, file.size() + more.size());
             call.Send(file);
             call.Send(more);
             return true;
         },
         1, 4, "more than the file's length"},
        {"SendsABodyThatNeverEnds",
         [](HttpCall& call, const std::string& file, int) {
             if (IsManifest(call)) {
                 return false;
             }
             // Without a Content-Length the body lasts until the connection closes, so the player
             // gets no total to compare beforehand.
             call.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
             call.Send(file);
             // Sends 1 MiB at a time until Send answers false, so the case ends only if the player
             // gives up the transfer.
             for (const std::string more(1 << 20, 'x'); call.Send(more);) {
             }
             call.Drop();
             return true;
         },
         1, 4, "more than the file's length"},
        // The bytes are all there, and the next launch finds that the server has no more.
        {"AnnouncesMoreThanItSends",
         [](HttpCall& call, const std::string& file, int) {
             if (IsManifest(call)) {
                 return false;
             }
             // A file of 5000 bytes is announced as 6000; all 5000 arrive, and the drop leaves the
             // 1000 that the expected reason names.
             call.SendHead(200, file.size() + 1000);
             call.Send(file);
             call.Drop();
             return true;
         },
         1, 4, "transfer closed with 1000 bytes remaining"},
        {"AnnouncesLessThanItSends",
         [](HttpCall& call, const std::string& file, int) {
             if (IsManifest(call) || file.size() < 2) {
                 return false;
             }
             // A file of 1001 bytes is announced as 500, so the transfer looks complete to HTTP
             // with part of the file. One byte would be announced as 0, hence the guard on the
             // size.
             call.SendHead(200, file.size() / 2);
             call.Send(file);
             call.Drop();
             return true;
         },
         1, 4, "bytes of a file of"},
        {"ServesWrongBytes",
         [](HttpCall& call, const std::string& file, int) {
             if (IsManifest(call) || file.empty()) {
                 return false;
             }
             std::string wrong = file;
             // XOR with a value other than 0 changes the byte whatever it was, 0x41 to 0x14 for
             // one. The length stays right, so only a check of the content can tell. An empty file
             // has no byte to change.
             wrong[wrong.size() / 2] = static_cast<char>(wrong[wrong.size() / 2] ^ 0x55);
             call.ReplyWithFile(wrong);
             return true;
         },
         1, 4, "Failed to verify downloaded file"},
    };
}

class ServerFault : public ::testing::TestWithParam<ServerCase> {
protected:
    TempDirectory directory;
};

TEST_P(ServerFault, FailsWithAReasonAndTheNextLaunchesHandOverWithThePublishedBytes) {
    const std::string data = directory / "data";
    // Declared before the server, whose handler refers to it, so that it is destroyed after the
    // server.
    FaultyCdn cdn(GetParam().fault, fs::path(data) / "TempDownload");
    HttpServer server([&cdn](HttpCall& call) { cdn.Serve(call); });
    Sample::SampleServices services{{.cdnUrl = server.Url()}};
    PlayerProcess::Finished faulty;
    std::string faults;
    for (int launch = 0; launch < GetParam().faultyLaunches; ++launch) {
        faulty = LaunchPlayer(data, services.AccountUrl(), {}, GetParam().timeout);
        // Only the launches before the last are judged here; the last stays in `faulty` for the
        // checks below. With two launches, that is the first alone.
        if (launch + 1 < GetParam().faultyLaunches && !HandedOverWell(faulty)) {
            faults += FailureFaults(faulty);
        }
    }
    // Cleared before Recovery, whose launches need a healthy CDN. The requests are taken now as
    // well, so that a range asked for by a later launch does not pass for the faulty launch's
    // resumption.
    cdn.faulty = false;
    const auto requests = server.TakeRequests();
    if (GetParam().resumes && std::ranges::none_of(requests, [](const std::string& request) {
            return request.find("bytes=") != std::string::npos;
        })) {
        faults += "no download was resumed\n";
    }
    std::cout << "The faulty launch ended with " << faulty.status << ", saying last:\n"
              << LastLine(faulty.out) << "\n"
              << LastLine(faulty.err) << "\n"
              << "The download cache held at most " << cdn.CachePeak()
              << " bytes while the CDN sent.\n";
    if (!GetParam().reason.empty() &&
        LastLine(faulty.err).find(GetParam().reason) == std::string::npos) {
        faults += "its last error does not say \"" + GetParam().reason + "\"\n";
    }
    // The player's own time-out, which the frame loop checks, ended the launch.
    if (!GetParam().reason.empty() && faulty.err.find("timed out after") == std::string::npos) {
        faults += "its frames did not go on until its time-out\n";
    }
    // Comes before Recovery, because its launches share the data directory and could change what
    // the faulty launch left in TempDownload.
    faults += CacheFaults(data, cdn.CachePeak());
    faults += Recovery(faulty, data, services.AccountUrl(), FirstCdn);
    EXPECT_EQ(faults, "") << "the faulty launch said:\n" << faulty.out << faulty.err;
}

TEST(VersionChange, AVersionPublishedInMidPatchIsFetchedByTheNextLaunch) {
    TempDirectory directory;
    // The fault has to reach the CDN that it is passed to, which does not exist yet. The pointer
    // is set before the server starts, so no call finds it null.
    FaultyCdn* serving = nullptr;
    FaultyCdn cdn([&serving](HttpCall& call, const std::string&, int) {
        // Once the manifest has gone out, the next version is published.
        if (!IsManifest(call)) {
            serving->second = true;
        }
        // The fault only flips `second` and leaves the answer to the CDN. Files of the first
        // version are still found through its fallback.
        return false;
    });
    serving = &cdn;
    HttpServer server([&cdn](HttpCall& call) { cdn.Serve(call); });
    Sample::SampleServices services{{.cdnUrl = server.Url()}};
    const std::string data = directory / "data";
    const auto faulty = LaunchPlayer(data, services.AccountUrl());
    EXPECT_TRUE(HandedOverWell(faulty)) << faulty.out << faulty.err;
    // The launch must end on the version whose manifest it read, with no mixture of the two.
    EXPECT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");
    // `second` stays set, so the launches in Recovery are given the second manifest and must end
    // on that tree.
    cdn.faulty = false;
    EXPECT_EQ(Recovery(faulty, data, services.AccountUrl(), SecondCdn), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFault, ::testing::ValuesIn(ServerCases()),
                         CaseName<ServerCase>);

/// A device that has patched to the sample's update, and a healthy CDN.
class PatchedDevice : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so no test starts from a device
    // that is not fully patched.
    void SetUp() override {
        const auto first = LaunchPlayer(data, services.AccountUrl());
        ASSERT_TRUE(HandedOverWell(first)) << first.out << first.err;
        ASSERT_EQ(SandboxDifferences(data, FirstCdn + "/Android"), "");
    }

    /// The files under the test's folder that are not in the data directory.
    [[nodiscard]] std::vector<std::string> OutsideTheData() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(directory.Path())) {
            const auto name = entry.path().lexically_relative(directory.Path()).string();
            // Comparing the start of the relative name drops `data` and all below it, such as
            // data/Sandbox. Directories are listed like files, so even an empty one left elsewhere
            // is reported.
            if (!name.starts_with("data") && !name.starts_with("cdn")) {
                files.push_back(name);
            }
        }
        return files;
    }

    TempDirectory directory;
    const std::string data = directory / "data";
    Sample::SampleServices services{{.cdnRoot = FirstCdn}};
};

struct Damage {
    std::string name;
    std::function<void(const fs::path& sandbox)> damage;
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

/// The first block entry in use of a container, as formats.md lays it out: its offset.
std::int64_t FirstEntryInUse(const fs::path& container) {
    // Needs a container that is still whole, as the count and the entries are read without a check
    // of the range.
    const Bytes bytes = Platform::ReadFile(container.string()).value();
    const auto number = [&](std::size_t at) {
        std::int32_t value = 0;
        // Copied out, since an offset into the bytes need not be aligned for a 32-bit number.
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    for (std::int32_t entry = 0; entry < number(12); ++entry) {
        // Entries of 12 bytes start at 20, with their count at 12. Entry 2 is at 20 + 24 = 44, and
        // its length at 52. A negative first number or a length of 0 marks an entry that is not in
        // use.
        const auto at = 20 + static_cast<std::size_t>(entry) * 12;
        if (number(at) >= 0 && number(at + 8) > 0) {
            return static_cast<std::int64_t>(at);
        }
    }
    throw std::logic_error("The container has no file.");
}

void Overwrite(const fs::path& file, std::int64_t at, ByteView bytes) {
    // Opening the stream for output empties the file, so the whole content is read first and
    // written back. The new bytes must fit inside the old length.
    Bytes contents = Platform::ReadFile(file.string()).value();
    std::ranges::copy(bytes, contents.begin() + static_cast<std::ptrdiff_t>(at));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(contents.data()),
               static_cast<std::streamsize>(contents.size()));
}

// Each case harms one thing in a sandbox that was whole. Cutting game.pak to 16 bytes keeps the
// entry count at offset 12 but loses the entries, which start at 20.
std::vector<Damage> Damages() {
    // Takes the first .res file that the walk meets, in no fixed order. It throws when there is
    // none, so a case cannot pass on an undamaged sandbox.
    const auto loose = [](const fs::path& sandbox) {
        for (const auto& entry : fs::recursive_directory_iterator(sandbox)) {
            if (entry.path().extension() == ".res") {
                return entry.path();
            }
        }
        throw std::logic_error("The sandbox has no loose file.");
    };
    return {
        {"TruncatedManifest",
         [](const fs::path& sandbox) {
             const fs::path file = sandbox / Resource::ResManifestFileName;
             fs::resize_file(file, fs::file_size(file) / 2);
         }},
        {"EmptyManifest",
         [](const fs::path& sandbox) {
             fs::resize_file(sandbox / Resource::ResManifestFileName, 0);
         }},
        {"TruncatedContainer",
         [](const fs::path& sandbox) {
             fs::resize_file(sandbox / "code.pak", fs::file_size(sandbox / "code.pak") / 2);
         }},
        {"ContainerHeaderOnly",
         [](const fs::path& sandbox) { fs::resize_file(sandbox / "game.pak", 16); }},
        {"ContainerEntryOutsideItsFile",
         [](const fs::path& sandbox) {
             const fs::path file = sandbox / "code.pak";
             // 1 GiB, written over the length of an entry in use, so that the entry reaches past
             // the container's end while the rest of it stays valid.
             const std::int32_t length = 1 << 30;
             Overwrite(file, FirstEntryInUse(file) + 8,
                       ByteView(reinterpret_cast<const std::uint8_t*>(&length), sizeof length));
         }},
        {"DeletedLooseFile", [loose](const fs::path& sandbox) { fs::remove(loose(sandbox)); }},
        {"TruncatedLooseFile",
         [loose](const fs::path& sandbox) { fs::resize_file(loose(sandbox), 3); }},
        {"DeletedContainer", [](const fs::path& sandbox) { fs::remove(sandbox / "code.pak"); }},
    };
}

class DamagedSandbox : public PatchedDevice, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSandbox, TheNextLaunchesHandOverWithThePublishedBytes) {
    // No player is running here: the launch in SetUp has ended and the next has not begun.
    GetParam().damage(fs::path(data) / "Sandbox");
    const auto damaged = LaunchPlayer(data, services.AccountUrl(), {}, 4);
    std::cout << "The launch on the damaged sandbox ended with " << damaged.status
              << ", saying last:\n"
              << LastLine(damaged.out) << "\n"
              << LastLine(damaged.err) << "\n";
    // The damaged launch may repair the sandbox and hand over, or fail in order; either way the
    // launches after it must reach the published bytes.
    EXPECT_EQ(Recovery(damaged, data, services.AccountUrl(), FirstCdn), "")
        << damaged.out << damaged.err;
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedSandbox, ::testing::ValuesIn(Damages()), CaseName<Damage>);

/// A manifest that the CDN serves in place of the update's, as `change` leaves the update's, with
/// a version that no device has.
struct HostileManifest {
    std::string name;
    std::function<void(Resource::ResourceManifest::Contents& contents, const std::string& outside)>
        change;
};

void PrintTo(const HostileManifest& manifest, std::ostream* out) {
    *out << manifest.name;
}

// Returns a reference into `contents`, so callers change the entry in place. After its name or
// variant has changed, it can no longer be found this way.
Resource::ResourceManifest::Resource& Greeting(Resource::ResourceManifest::Contents& contents) {
    for (auto& resource : contents.Resources) {
        if (resource.Name == "text/greeting" && resource.Variant == "cn") {
            return resource;
        }
    }
    throw std::logic_error("The update has no greeting.");
}

std::vector<HostileManifest> HostileManifests() {
    using Contents = Resource::ResourceManifest::Contents;
    // The name is captured by value, as the change runs later. The case with a NUL passes its
    // length, 13 + 1 + 14 = 28, because a plain literal would end at the NUL.
    const auto naming = [](const std::string& name) {
        return [name](Contents& contents, const std::string&) { Greeting(contents).Name = name; };
    };
    const auto namingTheContainer = [](const std::string& name) {
        return [name](Contents& contents, const std::string&) {
            contents.FileSystemNames.at(1) = name;
        };
    };
    const auto lengthening = [](std::int32_t length) {
        return [length](Contents& contents, const std::string&) {
            for (auto& resource : contents.Resources) {
                resource.Length = length;
            }
        };
    };
    return {
        // Two levels up from the sandbox or the download folder is the test's folder, where
        // OutsideTheData looks.
        {"ParentSegmentInAName", naming("../../escaped")},
        {"ParentSegmentInAVariant",
         [](Contents& contents, const std::string&) {
             Greeting(contents).Variant = "../../../escaped";
         }},
        {"AbsoluteName",
         [](Contents& contents, const std::string& outside) { Greeting(contents).Name = outside; }},
        {"NulInAName", naming(std::string("text/greeting\0/../../escaped", 28))},
        {"BackslashParentSegment", naming("..\\..\\..\\escaped")},
        {"VeryLongName", naming(std::string(255, 'n'))},
        {"VeryLongPath",
         [](Contents& contents, const std::string&) {
             std::string name;
             // Adds 5 characters 48 times to reach 240, and "greeting" makes it 248. Each segment
             // is short, unlike the single segment of 255 in the case before.
             while (name.size() < 240) {
                 name += "deep/";
             }
             Greeting(contents).Name = name + "greeting";
         }},
        {"ParentSegmentInAContainerName", namingTheContainer("../../escaped")},
        {"AbsoluteContainerName", namingTheContainer("/tmp/escaped")},
        {"LengthsThatAreTooLong", lengthening(1 << 30)},
        {"LengthsThatAreTooShort", lengthening(1)},
        {"NegativeLengths", lengthening(-4096)},
        {"AResourceInAContainerThatIsNotThere",
         [](Contents& contents, const std::string&) { Greeting(contents).FileSystemIndex = 200; }},
    };
}

Bytes ManifestFile(const Resource::ResourceManifest::Contents& contents) {
    Platform::MemoryStream plain;
    // Throws if the serializer declines the contents, so that a case does not go on with an
    // incomplete manifest.
    if (!Resource::ResourceManifestSerializer().Serialize(plain,
                                                          Resource::ResourceManifest(contents))) {
        throw std::runtime_error("The manifest could not be written.");
    }
    return Gzip(plain.Contents());
}

class HostileManifestTest : public PatchedDevice,
                            public ::testing::WithParamInterface<HostileManifest> {};

TEST_P(HostileManifestTest, WritesNothingOutsideTheDataAndTheSandboxStillWorks) {
    Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
    const std::string published = FirstCdn + "/Android/";
    const Bytes original = Platform::ReadFile(published + "ResManifest.dat").value();
    auto contents = Resource::ReadManifest(original, "update").GetContents();
    contents.ResourceVersion += 100;
    // Whatever else is asked for is the greeting, so that a download of it would be whole.
    const Bytes greeting =
        Platform::ReadFile(published + Resource::ResourceId("text/greeting", "cn", "res")
                                           .NameWithHash(Greeting(contents).HashCode))
            .value();
    // An absolute path beside the data directory, where OutsideTheData would list anything written
    // to it.
    const std::string outside = directory / "escaped";
    // Comes after the greeting has been read, since Greeting looks it up by the name and variant
    // that some changes replace.
    GetParam().change(contents, outside);
    const Bytes hostile = ManifestFile(contents);
    HttpServer server([&](HttpCall& call) {
        if (call.target.ends_with(Resource::ResManifestFileName)) {
            call.ReplyWithFile(AsText(hostile));
        } else if (const auto file = Platform::ReadFile(FirstCdn + call.target)) {
            call.ReplyWithFile(AsText(*file));
        } else {
            call.ReplyWithFile(AsText(greeting));
        }
    });
    Sample::SampleServices hostileServices{{.cdnUrl = server.Url()}};
    const auto launch = LaunchPlayer(data, hostileServices.AccountUrl(), {}, 4);
    std::cout << "The launch ended with " << launch.status << ", saying last:\n"
              << LastLine(launch.out) << "\n"
              << LastLine(launch.err) << "\n";
    // Checked before Recovery, so that whatever is found comes from the launch with the altered
    // manifest.
    EXPECT_THAT(OutsideTheData(), IsEmpty());
    // The target of AbsoluteContainerName lies outside the test's folder, where OutsideTheData
    // cannot see it.
    EXPECT_FALSE(fs::exists("/tmp/escaped"));
    // Uses the fixture's own services, so the later launches get the published manifest again and
    // must end on its files.
    EXPECT_EQ(Recovery(launch, data, services.AccountUrl(), FirstCdn), "")
        << launch.out << launch.err;
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileManifestTest, ::testing::ValuesIn(HostileManifests()),
                         CaseName<HostileManifest>);

}  // namespace
}  // namespace QL::Testing
