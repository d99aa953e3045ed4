/*
 * Launches the player as a process of its own, bare or under strace, and judges the data directory
 * it leaves behind. The checks return their findings as text, empty when all is well, so that
 * callers can join several into one report. For a sweep, the output of a launch under ChangeTracer
 * goes to ChangesOfTheData, SweepSideBySide hands the resulting points to a callback on its worker
 * threads, and FaultInjector aims a fault at one of them. The settings files are parsed here byte
 * by byte, so that a file cut short shows up as damage. AccountFront stands apart: it forwards
 * requests to the account service and alters the answers on their way back.
 */
#include "faults/fault_support.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <set>
#include <tuple>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "resource/file_system/common_file_system_stream.h"
#include "resource/file_system/container.h"
#include "resource/manifest/manifest_file.h"
#include "sample/services.h"

namespace QL::Testing {

namespace fs = std::filesystem;
using Platform::Format;

PlayerProcess::Finished LaunchPlayer(const std::string& data, const std::string& accountUrl,
                                     const std::vector<std::string>& launcher, int timeoutSeconds,
                                     const std::vector<std::string>& more,
                                     const std::string& until) {
    std::vector<std::string> arguments = {"--package",
                                          SamplePackage,
                                          "--data",
                                          data,
                                          "--account-url",
                                          accountUrl,
                                          "--headless",
                                          "--until",
                                          until,
                                          "--timeout",
                                          std::to_string(timeoutSeconds),
                                          "--frame-rate",
                                          "60"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunPlayer(arguments, launcher);
}

// Runs the player through the repair probe, in the launcher's place. The output is compared as a
// whole, so an additional line is as much a fault as one that is absent.
std::string RepairFaults(const std::string& data) {
    // Nothing listens on port 1.
    Sample::SampleServices refusing{{.cdnUrl = "http://127.0.0.1:1"}};
    const auto launch = LaunchPlayer(data, refusing.AccountUrl(), {QL_REPAIR_PROBE_PATH}, 30);
    if (launch.status == 0 && launch.out == "launch screen\nrepair panel\n") {
        return {};
    }
    return Format("the launch whose patch failed ended with {0}, having shown:\n{1}and said:\n{2}",
                  launch.status, launch.out, launch.err);
}

bool HandedOverWell(const PlayerProcess::Finished& launch) {
    return launch.status == 0 && launch.out.find(HandedOver) != std::string::npos;
}

// The three checks are independent and their lines add up, so one launch can be reported for
// several faults at once.
std::string FailureFaults(const PlayerProcess::Finished& launch) {
    std::string faults;
    if (launch.status == 0) {
        faults += "it ended with status 0\n";
    }
    if (LastLine(launch.out).ends_with(HandedOver)) {
        faults += "its output ends with the hand-over\n";
    }
    if (LastLine(launch.err).empty()) {
        faults += "it said nothing on its standard error\n";
    }
    return faults;
}

namespace {

std::optional<Bytes> ReadIfThere(const fs::path& file) {
    return Platform::ReadFile(file.string());
}

// Throws when the file is absent, unlike the checks that report differences: without the CDN's or
// the package's manifest there is nothing to compare against.
Resource::ResourceManifest ReadManifestFile(const fs::path& file, std::string_view kind) {
    Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
    const auto bytes = ReadIfThere(file);
    if (!bytes) {
        throw std::runtime_error(Format("There is no {0}.", file.string()));
    }
    return Resource::ReadManifest(*bytes, kind);
}

// Gives nothing both for an absent container and for one that does not load, so a caller that
// compares the result with the published bytes sees a difference in either case.
std::optional<Bytes> ReadEntry(const fs::path& container, const std::string& name) {
    if (!fs::exists(container)) {
        return std::nullopt;
    }
    auto stream = std::make_unique<FileSystem::CommonFileSystemStream>(
        container.string(), FileSystem::FileSystemAccess::Read, false);
    const auto opened = FileSystem::FileSystem::Load(
        container.string(), FileSystem::FileSystemAccess::Read, std::move(stream));
    return opened ? opened->ReadFile(name) : std::nullopt;
}

}  // namespace

// Compares in two directions: each resource of the CDN's manifest is looked up in the sandbox, and
// its file is noted as expected; then the sandbox is walked for files that nobody expected.
std::string SandboxDifferences(const fs::path& data, const fs::path& cdn) {
    const fs::path sandbox = data / "Sandbox";
    std::string differences;
    const auto published = ReadIfThere(cdn / Resource::ResManifestFileName);
    // Two absent manifests would compare equal here, but reading the CDN's below then throws.
    if (ReadIfThere(sandbox / Resource::ResManifestFileName) != published) {
        differences += "the sandbox's manifest is not the CDN's\n";
    }
    const auto update = ReadManifestFile(cdn / Resource::ResManifestFileName, "update");
    const auto package = ReadManifestFile(
        fs::path(SamplePackage) / "assets" / Resource::ResManifestFileName, "local");
    std::set<std::string> packaged;
    for (const auto& resource : package.GetResources()) {
        const std::string& container = package.GetFileSystemNames().at(resource.FileSystemIndex);
        // The verify code is part of the key, so a resource that the package holds with other
        // content does not count as packaged. The container is too: the same name in another
        // container is another key.
        packaged.insert(
            Format("{0}/{1}/{2}", container, resource.Id().FullName(), resource.VerifyCode));
    }
    std::set<fs::path> expected = {sandbox / Resource::ResManifestFileName};
    for (const auto& resource : update.GetResources()) {
        const std::string& container = update.GetFileSystemNames().at(resource.FileSystemIndex);
        const auto id = resource.Id();
        // The hash belongs to the name of a published or loose file; an entry inside a container
        // goes by its full name alone.
        const std::string fileName =
            update.AppendHash() ? id.NameWithHash(resource.HashCode) : id.FullName();
        const auto bytes = ReadIfThere(cdn / fileName);
        const bool wanted = resource.UpdateTag == Resource::UpdateTag::Prerequisite &&
                            (resource.Variant.empty() || resource.Variant == "cn") &&
                            !packaged.contains(Format("{0}/{1}/{2}", container, id.FullName(),
                                                      resource.VerifyCode));
        if (container.empty()) {
            const fs::path file = sandbox / fileName;
            const auto held = ReadIfThere(file);
            // A loose file that is not wanted may still be there, if the manifest lists it, but
            // then its bytes have to match the CDN's too.
            if (held) {
                expected.insert(file);
            }
            if (wanted || held) {
                if (held != bytes) {
                    differences += Format("{0} is {1}\n", fileName,
                                          held ? "not the CDN's" : "missing from the sandbox");
                }
            }
        } else {
            const fs::path file = sandbox / Resource::FileSystemFileName(container);
            // The container is expected even when none of its entries is wanted.
            expected.insert(file);
            if (wanted && ReadEntry(file, id.FullName()) != bytes) {
                differences += Format("{0} in {1} is not the CDN's\n", id.FullName(),
                                      file.filename().string());
            }
        }
    }
    // The directory iterator throws on a folder that does not exist, hence the check. Folders are
    // passed over below, so an empty one is no difference.
    if (fs::exists(sandbox)) {
        for (const auto& entry : fs::recursive_directory_iterator(sandbox)) {
            if (entry.is_regular_file() && !expected.contains(entry.path())) {
                differences += Format("{0} should not be in the sandbox\n",
                                      entry.path().lexically_relative(sandbox).string());
            }
        }
    }
    return differences;
}

namespace {

/// Empty when Preferences.dat is missing or whole, as formats.md lays it out.
std::string PreferencesDamage(const fs::path& data) {
    const auto bytes = ReadIfThere(data / "Preferences.dat");
    if (!bytes) {
        return {};
    }
    // Starts behind the four bytes of the frame. The lambdas move it no further than the end of
    // the file, so size minus position cannot wrap around, provided the frame check has passed
    // before the first call.
    std::size_t at = 4;
    const auto number = [&]() -> std::optional<std::uint32_t> {
        if (bytes->size() - at < 4) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        std::memcpy(&value, bytes->data() + at, sizeof value);
        at += 4;
        return value;
    };
    const auto text = [&] {
        const auto length = number();
        if (!length || *length > bytes->size() - at) {
            return false;
        }
        at += *length;
        return true;
    };
    // The frame ends in a zero byte, so the length is given: a string_view made from the bare
    // literal would stop at three characters.
    if (bytes->size() < 4 || AsText(ByteView(*bytes).first(4)) != std::string_view("QLP\0", 4)) {
        return "Preferences.dat has no frame";
    }
    const auto count = number();
    // Without a count the loop is skipped, and the last line reports the file as not whole.
    for (std::uint32_t i = 0; count && i < *count; ++i) {
        if (!text() || at >= bytes->size()) {
            return Format("Preferences.dat breaks off at entry {0}", i);
        }
        const auto kind = (*bytes)[at++];
        // Kinds 0 and 1 are followed by four bytes, kind 2 by a text with its length. An entry
        // named "ab" of kind 0 thus takes 4 + 2 + 1 + 4 = 11 bytes.
        if (kind > 2 || (kind < 2 ? !number() : !text())) {
            return Format("Preferences.dat breaks off at entry {0}", i);
        }
    }
    return count && at == bytes->size() ? std::string() : "Preferences.dat is not whole";
}

}  // namespace

namespace {

/// The entries of PlayerSetting.dat, or what keeps them from being read.
struct SettingsFile {
    // Holds what was read before the damage, if there is any, so it is complete only when damage
    // is empty.
    std::map<std::string, std::string> entries;
    std::string damage;
};

std::optional<SettingsFile> ParseSettings(const fs::path& data) {
    const auto bytes = ReadIfThere(data / "PlayerSetting.dat");
    if (!bytes) {
        return std::nullopt;
    }
    std::size_t at = 0;
    // Reads seven bits a byte, the lowest first, until a byte without its top bit: AC 02 is 44 +
    // (2 << 7) = 300. Gives nothing when the file ends first, or after ten bytes without an end.
    const auto number = [&]() -> std::optional<std::uint64_t> {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64 && at < bytes->size(); shift += 7) {
            const std::uint8_t byte = (*bytes)[at++];
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        return std::nullopt;
    };
    const auto text = [&]() -> std::optional<std::string> {
        const auto length = number();
        if (!length || *length > bytes->size() - at) {
            return std::nullopt;
        }
        // Not more than what is left, so it fits a std::size_t.
        const auto size = static_cast<std::size_t>(*length);
        std::string value(reinterpret_cast<const char*>(bytes->data() + at), size);
        at += size;
        return value;
    };
    SettingsFile file;
    if (bytes->size() < 4 || AsText(ByteView(*bytes).first(4)) != std::string_view("GFS\0", 4)) {
        file.damage = "PlayerSetting.dat has no frame";
        return file;
    }
    at = 4;
    const auto count = number();
    if (!count) {
        file.damage = "PlayerSetting.dat has no count";
        return file;
    }
    std::string last;
    // The count comes from the file and may be absurdly large, but the loop ends at the first
    // entry that cannot be read, so the file's length bounds the work.
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto name = text();
        const auto value = text();
        // Names have to rise strictly, so a duplicate is damage as well: "a" after "a" breaks off
        // at entry 1. The first name has no predecessor and may even be empty.
        if (!name || !value || (i > 0 && *name <= last)) {
            file.damage = Format("PlayerSetting.dat breaks off or is out of order at entry {0}", i);
            return file;
        }
        last = *name;
        file.entries[*name] = *value;
    }
    if (at != bytes->size()) {
        file.damage = "PlayerSetting.dat goes on after its entries";
    }
    return file;
}

}  // namespace

// Reports one file's damage at a time: Preferences.dat is looked at when PlayerSetting.dat is
// absent or whole.
std::string SettingsDamage(const fs::path& data) {
    const auto file = ParseSettings(data);
    return file && !file->damage.empty() ? file->damage : PreferencesDamage(data);
}

std::optional<std::map<std::string, std::string>> ReadSettings(const fs::path& data) {
    auto file = ParseSettings(data);
    return file && file->damage.empty() ? std::optional(std::move(file->entries)) : std::nullopt;
}

std::string HealthyLaunchFaults(const std::string& data, const std::string& accountUrl,
                                const fs::path& cdn) {
    std::string last;
    // The first launch to hand over is judged at once, and no second one follows it. The second is
    // there for a device whose first launch still fails.
    for (int launch = 0; launch < 2; ++launch) {
        const auto healthy = LaunchPlayer(data, accountUrl);
        if (HandedOverWell(healthy)) {
            return SandboxDifferences(data, cdn) + SettingsDamage(data);
        }
        last = healthy.out + healthy.err;
    }
    return "two healthy launches did not hand over; the last said:\n" + last;
}

// ChangesOfTheData depends on these options: -f follows the threads and puts an id before each
// line, and -y prints the path behind a descriptor, without which a write would name no file.
std::vector<std::string> ChangeTracer(const std::string& output) {
    static const char* const ChangingCalls[] = {
        "openat",   "open",    "creat",     "write",     "pwrite64",       "writev",   "pwritev",
        "pwritev2", "rename",  "renameat",  "renameat2", "unlink",         "unlinkat", "ftruncate",
        "truncate", "fsync",   "fdatasync", "mkdir",     "mkdirat",        "rmdir",    "link",
        "linkat",   "symlink", "symlinkat", "fallocate", "sync_file_range"};
    std::string calls;
    for (const char* call : ChangingCalls) {
        calls += (calls.empty() ? "" : ",") + std::string(call);
    }
    return {"strace", "-f", "-qq", "-y", "-o", output, "-e", "trace=" + calls};
}

std::vector<SweepPoint> ChangesOfTheData(const std::string& trace, const std::string& data) {
    // Takes the thread, the call and the rest from a line such as 12 write(5</d/a>, ... Lines for
    // resumed calls, signals and exits do not match, so a call that strace splits in two counts
    // once.
    static const std::regex entry(R"(^(\d+) +([a-z0-9_]+)\((.*)$)");
    // A path as a text, or as the target of a descriptor.
    static const std::regex named(R"~("(/[^"]*)"|\d+<([^>]*)>)~");
    static const std::regex writing("O_WRONLY|O_RDWR|O_CREAT");
    // Counted by thread, but swept without it: if two threads each write twice to one file, there
    // are two points and not four, since strace counts an injection's ordinal in each thread on
    // its own.
    std::map<std::tuple<std::string, std::string, std::string>, int> counts;
    std::set<std::tuple<std::string, std::string, int>> swept;
    std::vector<SweepPoint> points;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, entry)) {
            continue;
        }
        const std::string call = match[2];
        const std::string arguments = match[3];
        if (call.starts_with("open") && !std::regex_search(arguments, writing)) {
            continue;
        }
        for (std::sregex_iterator path(arguments.begin(), arguments.end(), named), end; path != end;
             ++path) {
            const std::string found = (*path)[1].matched ? (*path)[1] : (*path)[2];
            // The slash keeps a sibling out: with data /d/clean, the path /d/clean2 is not inside.
            if (found == data || found.starts_with(data + "/")) {
                // Empty for the data directory itself, otherwise with a leading slash, so that it
                // can be appended to another device's directory as it is.
                const std::string relative = found.substr(data.size());
                const int ordinal = ++counts[{match[1], call, relative}];
                if (swept.insert({call, relative, ordinal}).second) {
                    points.push_back({call, relative, ordinal, line});
                }
                // One call makes at most one point, even a rename with both paths inside the
                // directory.
                break;
            }
        }
    }
    return points;
}

std::vector<std::string> FaultInjector(const std::string& path, const std::string& call,
                                       const std::string& injection) {
    // The tracer's own lines go to /dev/null, since strace would otherwise write them to the
    // standard error, where the checks look for what the player said.
    return {"strace", "-f", "-qq",           "-o", "/dev/null", "-P",
            path,     "-e", "trace=" + call, "-e", injection};
}

std::string SweepSideBySide(const std::vector<SweepPoint>& points,
                            const std::function<std::string(const SweepPoint&, int)>& sweep) {
    // One slot for each point: the workers write to different elements and need no lock, and the
    // report keeps the order of the points whichever sweep ends first.
    std::vector<std::string> failures(points.size());
    std::atomic<std::size_t> next = 0;
    constexpr int Workers = 6;
    std::vector<std::future<void>> workers;
    workers.reserve(Workers);
    for (int worker = 0; worker < Workers; ++worker) {
        // The async policy is needed: a deferred task would not start before its get, and the
        // sweeps would run one after another.
        workers.push_back(std::async(std::launch::async, [&] {
            // The shared counter gives each index to one worker, and a worker stops at its first
            // index past the end.
            for (std::size_t i = next++; i < points.size(); i = next++) {
                failures[i] = sweep(points[i], static_cast<int>(i));
            }
        }));
    }
    for (auto& worker : workers) {
        // Rethrows what a sweep threw. The futures still left wait for their workers when they are
        // destroyed, before the locals that the lambda refers to are gone.
        worker.get();
    }
    std::string all;
    for (const std::string& failure : failures) {
        all += failure;
    }
    return all;
}

AccountFront::AccountFront(std::string behind, Rewrite rewrite)
    : m_Behind(std::move(behind)),
      m_Rewrite(std::move(rewrite)),
      m_Server([this](HttpCall& call) { Serve(call); }) {
    // The server may call Serve before this line runs; a /version answer then waits for the
    // address.
    m_Url.set_value(m_Server.Url());
}

void AccountFront::Serve(HttpCall& call) {
    httplib::Client client(m_Behind);
    const auto answer = client.Post(call.target, call.body, call.Header("Content-Type"));
    if (!answer) {
        call.Reply(502, "The account service did not answer.");
        return;
    }
    // Told not to throw, the parser returns a discarded value for text that is not JSON, and that
    // answer passes through without the rewrite.
    Platform::Json body = Platform::Json::parse(answer->body, nullptr, false);
    if (body.is_discarded()) {
        call.Reply(answer->status, answer->body, "Content-Type: application/json\r\n");
        return;
    }
    // An answer without a code counts as failed, through the default of -1, and keeps its
    // addresses.
    if (call.target == "/version" && body.is_object() && body.value("code", -1) == 0 &&
        body.contains("content")) {
        // Each call takes its own copy, because threads may wait on one shared state together but
        // not through the same shared_future object.
        const std::shared_future<std::string> address = m_Address;
        body["content"]["url"] = body["content"]["active"] = address.get();
    }
    // The rewrite comes last, so it sees the front's address in the start-up information; the
    // service's status is kept whatever it returns.
    call.Reply(answer->status, m_Rewrite(call.target, std::move(body)),
               "Content-Type: application/json\r\n");
}

}  // namespace QL::Testing
