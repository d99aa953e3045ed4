#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/utility/compression.h"
#include "base/utility/crc32.h"
#include "base/utility/default_compression_helper.h"
#include "link.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/memory_stream.h"
#include "program.h"
#include "resource/catalog/resource_table.h"
#include "resource/manifest/manifest_file.h"
#include "resource/manifest/resource_manifest_serializer.h"
#include "sample/services.h"
#include "support/certificate.h"
#include "support/last_line.h"
#include "support/nginx.h"
#include "support/temp_directory.h"
#include "targets.h"

// Patches of a large content update, served by nginx on loopback, against curl fetching the same
// files. Each launch runs in a process of its own, from a device that the sample's own update has
// already brought up to date, so that what it downloads is the content below and its manifest.
namespace QL::Bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int SmallCount = 2000;
constexpr int LargeCount = 16;
constexpr std::int64_t LargeSize = 16 << 20;
constexpr std::int64_t HugeSize = std::int64_t{1} << 30;
/// A slow link gets a quarter of the work, so that the benchmark takes no longer than a minute on
/// it.
constexpr int MobileSmallCount = SmallCount / 4;
constexpr int MobileLargeCount = LargeCount / 4;
/// On the CDN's root, one byte for the link's ping-pong.
constexpr const char* PingFile = "ping";

/// Bytes that do not compress, the same in every run.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : m_State(seed * 0x9E3779B97F4A7C15 + 1) {}

    std::uint64_t Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 7;
        m_State ^= m_State << 17;
        return m_State;
    }

    void Fill(ByteSpan bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += sizeof(std::uint64_t)) {
            const std::uint64_t word = Next();
            std::memcpy(bytes.data() + at, &word, std::min(sizeof word, bytes.size() - at));
        }
    }

private:
    std::uint64_t m_State;
};

struct Extra {
    std::string name;
    std::int64_t size = 0;
    bool isInContainer = false;
};

/// The sample's CDN tree at the next version, with `extras` added as plain binaries, each a file
/// of its own on the CDN as the packer makes them. Answers the new files' paths in `tree`.
std::vector<std::string> Publish(const fs::path& tree, const std::vector<Extra>& extras) {
    const fs::path platform = tree / "Android";
    fs::create_directories(tree);
    fs::copy(QL_SAMPLE_BUILD_PATH "/cdn/Android", platform, fs::copy_options::recursive);
    const std::string manifestPath = platform / Resource::ResManifestFileName;
    Resource::ResourceManifest::Contents contents =
        Resource::ReadManifest(Platform::ReadFile(manifestPath).value(), "update").GetContents();
    ++contents.ResourceVersion;
    const auto indexOf = [](std::vector<std::string>& names, const std::string& name) {
        const auto index = std::ranges::find(names, name) - names.begin();
        if (index == std::ssize(names)) {
            names.push_back(name);
        }
        return static_cast<std::int32_t>(index);
    };
    const std::int32_t directory =
        indexOf(contents.AssetDirectories, "Assets/Works/Resource/Bench/");
    const auto loose = static_cast<std::uint8_t>(indexOf(contents.FileSystemNames, ""));
    const auto container = static_cast<std::uint8_t>(indexOf(contents.FileSystemNames, "bench"));
    const std::size_t first = contents.Resources.size();
    Bytes chunk(1 << 20);
    for (std::size_t i = 0; i < extras.size(); ++i) {
        const Extra& extra = extras[i];
        Noise noise(i + 1);
        Utility::Verifier::Crc32 hasher;
        Platform::FileStream file((platform / ("new-" + std::to_string(i))).string(),
                                  Platform::FileMode::Create);
        for (std::int64_t left = extra.size; left > 0;) {
            const auto part = ByteSpan(chunk).first(
                static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(chunk))));
            noise.Fill(part);
            hasher.HashCore(part);
            file.Write(part);
            left -= std::ssize(part);
        }
        const auto crc = static_cast<std::int32_t>(hasher.HashFinal());
        contents.Assets.push_back({extra.name + ".bytes",
                                   static_cast<std::int32_t>(contents.Resources.size()),
                                   directory});
        contents.Resources.push_back({.Name = "bench/" + extra.name,
                                      .LoadType = Resource::LoadType::LoadFromBinary,
                                      .FileSystemIndex = extra.isInContainer ? container : loose,
                                      .Length = static_cast<std::int32_t>(extra.size),
                                      .HashCode = crc,
                                      .VerifyCode = crc});
    }
    const Resource::ResourceManifest manifest(std::move(contents));
    Resource::ValidateManifest(manifest, "new");
    std::vector<std::string> files = {(fs::path("Android") / Resource::ResManifestFileName)};
    for (std::size_t i = 0; i < extras.size(); ++i) {
        const std::string name = Resource::DescribeResource(manifest, first + i).FileName();
        fs::create_directories((platform / name).parent_path());
        fs::rename(platform / ("new-" + std::to_string(i)), platform / name);
        files.push_back(fs::path("Android") / name);
    }
    Platform::MemoryStream plain;
    Platform::MemoryStream packed;
    if (!Resource::ResourceManifestSerializer().Serialize(plain, manifest) ||
        !DefaultCompressionHelper().Compress(plain.Contents(), packed)) {
        throw std::runtime_error("The manifest could not be written.");
    }
    Platform::FileStream(manifestPath, Platform::FileMode::Create).Write(packed.Contents());
    return files;
}

std::vector<Extra> Smalls() {
    std::vector<Extra> smalls;
    smalls.reserve(SmallCount);
    Noise sizes(7);
    for (int i = 0; i < SmallCount; ++i) {
        smalls.push_back({.name = "small/" + std::to_string(i),
                          .size = static_cast<std::int64_t>(4 + sizes.Next() % 61) << 10,
                          .isInContainer = i % 2 == 1});
    }
    return smalls;
}

std::vector<Extra> Larges() {
    std::vector<Extra> larges;
    larges.reserve(LargeCount);
    for (int i = 0; i < LargeCount; ++i) {
        larges.push_back(
            {.name = "large/" + std::to_string(i), .size = LargeSize, .isInContainer = i % 2 == 1});
    }
    return larges;
}

/// Many tiny and small files, of 200 B to 4 KiB, in folders of a thousand, none in a container.
std::vector<Extra> ManyFiles(int count) {
    std::vector<Extra> files;
    files.reserve(static_cast<std::size_t>(count));
    Noise sizes(11);
    for (int i = 0; i < count; ++i) {
        files.push_back({.name = Platform::Format("many/{0}/{1}", i / 1000, i % 1000),
                         .size = static_cast<std::int64_t>(200 + sizes.Next() % 3897)});
    }
    return files;
}

std::int64_t ManyFilesBytes(int count) {
    std::int64_t bytes = 0;
    for (const Extra& extra : ManyFiles(count)) {
        bytes += extra.size;
    }
    return bytes;
}

/// "many-<count>" names a tree of ManyFiles(count).
std::optional<int> ManyFilesCount(const std::string& tree) {
    constexpr std::string_view Prefix = "many-";
    return tree.starts_with(Prefix) ? std::optional(std::stoi(tree.substr(Prefix.size())))
                                    : std::nullopt;
}

/// In a tree of many files, the files to fetch beside Android/, one a line.
constexpr const char* FileListName = "files.txt";

void LetNginxRead(const fs::path& folder) {
    fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
    }
}

std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream text(std::string(AsText(Platform::ReadFile(path.string()).value())));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

/// The tree of ManyFiles(count) on the sample's own, made once for each build of the sample and
/// kept in the build folder: making 200,000 files takes longer than fetching them.
fs::path CachedManyFiles(int count) {
    const Bytes sampleManifest = Platform::ReadFile(QL_SAMPLE_BUILD_PATH "/cdn/Android/" +
                                                    std::string(Resource::ResManifestFileName))
                                     .value();
    Utility::Verifier::Crc32 hasher;
    hasher.HashCore(sampleManifest);
    const std::string prefix = Platform::Format("many-{0}-", count);
    const fs::path cache = fs::path(QL_BENCH_CACHE_PATH) / "patch";
    const fs::path tree = cache / (prefix + std::to_string(hasher.HashFinal()));
    if (fs::exists(tree / FileListName)) {
        return tree;
    }
    fs::create_directories(cache);
    for (const auto& entry : fs::directory_iterator(cache)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            fs::remove_all(entry.path());
        }
    }
    const fs::path making = tree.string() + ".making";
    std::string list;
    for (const std::string& file : Publish(making, ManyFiles(count))) {
        list += file + "\n";
    }
    Platform::FileStream((making / FileListName).string(), Platform::FileMode::Create)
        .Write(AsBytes(list));
    LetNginxRead(making);
    fs::rename(making, tree);
    return tree;
}

/// The trees that the benchmarks patch from, each a folder of "cdn/", served by one nginx with
/// the configuration of sample/nginx.conf, and a device that the sample's update is applied to.
class Trees {
public:
    static Trees& Get() {
        static Trees s_Trees;
        return s_Trees;
    }

    Trees(const Trees&) = delete;
    Trees& operator=(const Trees&) = delete;

    /// "" before the trees are ready.
    [[nodiscard]] const std::string& Problem() const { return m_Problem; }

    const std::vector<std::string>& Files(const std::string& tree) {
        Ensure(tree);
        return m_Files.at(tree);
    }

    /// Fails the launch when its device holds less than the bytes that the tree added.
    void CheckPatched(const std::string& tree, const fs::path& data, Finished& launch) {
        std::int64_t bytes = 0;
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            bytes += entry.is_regular_file() ? static_cast<std::int64_t>(entry.file_size()) : 0;
        }
        if (launch.status == 0 && bytes < m_Bytes[tree]) {
            launch.status = -1;
            launch.err = Platform::Format("The device holds {0} bytes after the patch.", bytes);
        }
    }

    /// The account service whose start-up information names the tree on nginx, or at `root`
    /// when given: the same server over another way.
    const Sample::SampleServices& Services(const std::string& tree, const std::string& root = {}) {
        Ensure(tree);
        const std::string cdnUrl = (root.empty() ? Url() : root) + "/" + tree;
        auto& services = m_Services[cdnUrl];
        if (!services) {
            services = std::make_unique<Sample::SampleServices>(
                Sample::SampleServices::Options{.cdnUrl = cdnUrl});
        }
        return *services;
    }

    /// A new copy of the device that holds the sample's update, as the folder `name`.
    std::string Device(const std::string& name) {
        const fs::path data = m_Directory / name;
        fs::remove_all(data);
        fs::copy(m_Directory / "device", data, fs::copy_options::recursive);
        return data;
    }

    [[nodiscard]] const std::string& Url() const { return m_Nginx->Url(); }
    /// "https://localhost:<port>", with a certificate that Authorities() vouches for.
    [[nodiscard]] const std::string& SecureUrl() const { return m_Nginx->SecureUrl(); }
    [[nodiscard]] std::string Authorities() const { return m_Certificate.File(); }
    [[nodiscard]] std::string Scratch() const { return m_Directory.Path(); }

private:
    Trees() {
        try {
            Start();
        } catch (const std::exception& error) {
            m_Problem = error.what();
        }
    }

    void Start() {
        Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
        // Started by root, nginx serves as another user.
        fs::permissions(m_Directory.Path(), fs::perms::others_exec, fs::perm_options::add);
        const fs::path cdn = m_Directory / "cdn";
        fs::create_directories(cdn / "base");
        fs::copy(QL_SAMPLE_BUILD_PATH "/cdn", cdn / "base", fs::copy_options::recursive);
        Platform::FileStream((cdn / PingFile).string(), Platform::FileMode::Create)
            .Write(AsBytes("."));
        LetNginxRead(cdn);

        m_Nginx.emplace(Testing::NginxSite{.configuration = QL_SAMPLE_SOURCE_PATH "/nginx.conf",
                                           .root = cdn,
                                           .certificateFile = m_Certificate.File(),
                                           .keyFile = m_Certificate.KeyFile(),
                                           .quiet = true});

        const Finished first = LaunchToDone(m_Directory.Path(), m_Directory / "device",
                                            Services("base").AccountUrl(), 120);
        if (first.status != 0) {
            throw std::runtime_error("The first launch failed: " + Testing::LastLine(first.err));
        }
    }

    /// The extras of a tree that the benchmarks know by name.
    static std::vector<Extra> ExtrasOf(const std::string& tree) {
        const std::vector<Extra> smalls = Smalls();
        const std::vector<Extra> larges = Larges();
        std::vector<Extra> extras;
        if (tree == "small" || tree == "all" || tree == "huge") {
            extras = smalls;
        }
        if (tree == "large" || tree == "all" || tree == "huge") {
            extras.insert(extras.end(), larges.begin(), larges.end());
        }
        if (tree == "huge") {
            extras.push_back({.name = "huge", .size = HugeSize});
        }
        if (tree == "mobile" || tree == "mobile-small") {
            extras.assign(smalls.begin(), smalls.begin() + MobileSmallCount);
        }
        if (tree == "mobile") {
            extras.insert(extras.end(), larges.begin(), larges.begin() + MobileLargeCount);
        }
        if (extras.empty()) {
            throw std::logic_error("There is no tree " + tree + ".");
        }
        return extras;
    }

    /// Publishes the tree on first use.
    void Ensure(const std::string& tree) {
        if (tree == "base" || m_Files.contains(tree)) {
            return;
        }
        const fs::path cdn = m_Directory / "cdn";
        if (const std::optional<int> count = ManyFilesCount(tree)) {
            const fs::path cached = CachedManyFiles(*count);
            fs::create_directory_symlink(cached, cdn / tree);
            m_Files[tree] = ReadLines(cached / FileListName);
            m_Bytes[tree] = ManyFilesBytes(*count);
            return;
        }
        const std::vector<Extra> extras = ExtrasOf(tree);
        m_Files[tree] = Publish(cdn / tree, extras);
        for (const Extra& extra : extras) {
            m_Bytes[tree] += extra.size;
        }
        LetNginxRead(cdn / tree);
    }

    Testing::TempDirectory m_Directory;
    Testing::Certificate m_Certificate;
    std::optional<Testing::Nginx> m_Nginx;
    std::string m_Problem;
    std::map<std::string, std::vector<std::string>> m_Files;
    std::map<std::string, std::int64_t> m_Bytes;
    std::map<std::string, std::unique_ptr<Sample::SampleServices>> m_Services;
};

/// How curl and a launch reach nginx.
struct Route {
    /// Where the trees are; empty for nginx's own plain address.
    std::string root;
    /// The authorities that vouch for an HTTPS root.
    std::string authorities;
    /// Whether the time takes in a sync of the disk after the end.
    bool syncs = true;
    /// curl's transfers at a time.
    int transfers = 4;

    [[nodiscard]] std::string RootOr(const Trees& trees) const {
        return root.empty() ? trees.Url() : root;
    }
};

/// Fetches the tree's new files with the route's transfers at a time over HTTP/1.1 into a new
/// folder, and syncs unless the route says not to. Answers the seconds, or a negative number on
/// failure.
double Curl(Trees& trees, const std::string& tree, const Route& route = {}) {
    const fs::path into = fs::path(trees.Scratch()) / ("curl-" + tree);
    fs::remove_all(into);
    fs::create_directories(into);
    std::ostringstream config;
    for (const std::string& file : trees.Files(tree)) {
        config << "url = \"" << route.RootOr(trees) << "/" << tree << "/" << file
               << "\"\noutput = \"" << (into / file).string() << "\"\n";
    }
    const std::string configPath = fs::path(trees.Scratch()) / "curl.config";
    Platform::FileStream(configPath, Platform::FileMode::Create).Write(AsBytes(config.str()));
    std::vector<std::string> words = {
        "curl",      "--parallel", "--parallel-max", std::to_string(route.transfers),
        "--http1.1", "-sSf",       "--create-dirs",  "--config",
        configPath};
    if (!route.authorities.empty()) {
        words.insert(words.end(), {"--cacert", route.authorities});
    }
    const Clock::time_point start = Clock::now();
    const Finished curl = RunProgram(trees.Scratch(), words);
    if (route.syncs) {
        sync();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove_all(into);
    return curl.status == 0 ? seconds : -1;
}

struct Launched {
    Finished process;
    /// The seconds to the end of the process and of a sync after it.
    double seconds = 0;
};

/// ql-player at `--frame-rate 0` from the device of the sample's update, to done.
Launched LaunchFast(Trees& trees, const std::string& tree) {
    const std::string data = trees.Device("device-" + tree);
    Launched launched;
    const Clock::time_point start = Clock::now();
    launched.process =
        LaunchToDone(trees.Scratch(), data, trees.Services(tree).AccountUrl(), 300, true);
    sync();
    launched.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    trees.CheckPatched(tree, data, launched.process);
    fs::remove_all(data);
    return launched;
}

struct Probed {
    Finished process;
    double seconds = 0;
    double frames = 0;
    /// Frames whose main thread was busy for longer than a frame.
    double over = 0;
    double longestMs = 0;
    double p99IntervalMs = 0;
};

struct ProbeOptions {
    bool measurePeak = false;
    int timeoutSeconds = 60;
};

/// The launch probe at 30 frames a second on the device `data`, to done. Its process's status is
/// -1 when the probe wrote no figures.
Probed ProbeOn(Trees& trees, const std::string& data, const std::string& tree,
               const Route& route = {}, const ProbeOptions& options = {}) {
    Probed probed;
    const Clock::time_point start = Clock::now();
    probed.process =
        ProbeLaunch(trees.Scratch(), data, trees.Services(tree, route.root).AccountUrl(),
                    {.idleFrames = 1,
                     .trust = route.authorities,
                     .timeoutSeconds = options.timeoutSeconds,
                     .measurePeak = options.measurePeak});
    if (route.syncs) {
        sync();
    }
    probed.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    trees.CheckPatched(tree, data, probed.process);
    auto figures = ProbeFigures(probed.process.out);
    if (probed.process.status == 0 && !figures.contains("over")) {
        probed.process.status = -1;
        probed.process.err = "The probe wrote no figures.";
    }
    probed.frames = figures["frames"];
    probed.over = figures["over"];
    probed.longestMs = figures["longest"];
    probed.p99IntervalMs = figures["interval99"];
    return probed;
}

/// The same from a new copy of the device of the sample's update.
Probed LaunchAt30(Trees& trees, const std::string& tree, const Route& route = {},
                  const ProbeOptions& options = {}) {
    const std::string data = trees.Device("probe-" + tree);
    Probed probed = ProbeOn(trees, data, tree, route, options);
    fs::remove_all(data);
    return probed;
}

/// Also says why, as the summary leaves out what was skipped.
void Skip(benchmark::State& state, const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    state.SkipWithError(why.c_str());
}

/// Whether curl and every launch ran to their end. If not, the benchmark is skipped with why.
template <class Run>
bool AllRan(benchmark::State& state, double curl, std::initializer_list<const Run*> runs) {
    if (curl <= 0) {
        Skip(state, "curl failed.");
        return false;
    }
    for (const Run* run : runs) {
        if (run->process.status != 0) {
            Skip(state, "A launch failed: " + Testing::LastLine(run->process.err));
            return false;
        }
    }
    return true;
}

bool Ready(benchmark::State& state, Trees& trees) {
    if (!trees.Problem().empty()) {
        Skip(state, trees.Problem());
        return false;
    }
    return true;
}

/// The whole launch at `--frame-rate 0`, to its data synced to disk, against curl fetching the same
/// files four at a time and syncing. Also the launch's peak resident memory, and the same with a
/// file of 1 GiB more in the patch.
void PatchEverything(benchmark::State& state) {
    Trees& trees = Trees::Get();
    if (!Ready(state, trees)) {
        return;
    }
    double curl = 0;
    Launched nothing;
    Launched launch;
    Launched huge;
    for ([[maybe_unused]] auto iteration : state) {
        nothing = LaunchFast(trees, "base");
        curl = Curl(trees, "all");
        launch = LaunchFast(trees, "all");
        huge = LaunchFast(trees, "huge");
    }
    if (!AllRan<Launched>(state, curl, {&nothing, &launch, &huge})) {
        return;
    }
    state.counters["curl s"] = curl;
    state.counters["launch s"] = launch.seconds;
    state.counters["over curl"] = launch.seconds / curl;
    state.counters["peak MiB nothing to patch"] = nothing.process.peakMiB;
    state.counters["peak MiB"] = launch.process.peakMiB;
    state.counters["peak MiB with 1 GiB"] = huge.process.peakMiB;
}

BENCHMARK(PatchEverything)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

/// At 30 frames a second: the 16 large files alone against curl's time for them and a launch
/// with nothing to patch, the frames on the way, and the small files alone, in files a second.
void PatchAt30Frames(benchmark::State& state) {
    Trees& trees = Trees::Get();
    if (!Ready(state, trees)) {
        return;
    }
    double curl = 0;
    Probed nothing;
    Probed large;
    Probed small;
    for ([[maybe_unused]] auto iteration : state) {
        curl = Curl(trees, "large");
        nothing = LaunchAt30(trees, "base");
        large = LaunchAt30(trees, "large");
        small = LaunchAt30(trees, "small");
    }
    if (!AllRan<Probed>(state, curl, {&nothing, &large, &small})) {
        return;
    }
    state.counters["curl s"] = curl;
    state.counters["nothing s"] = nothing.seconds;
    state.counters["large s"] = large.seconds;
    state.counters["large over curl"] = (large.seconds - nothing.seconds) / curl;
    state.counters["share over"] = large.over / large.frames;
    state.counters["longest ms"] = large.longestMs;
    state.counters["interval p99 ms"] = large.p99IntervalMs;
    state.counters["nothing share over"] = nothing.over / nothing.frames;
    state.counters["nothing longest ms"] = nothing.longestMs;
    state.counters["small files/s"] = SmallCount / (small.seconds - nothing.seconds);
    state.counters["small share over"] = small.over / small.frames;
}

BENCHMARK(PatchAt30Frames)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

/// A link like a phone's, and the work that is measured over it.
struct LinkCase {
    LinkSettings settings;
    /// The round trip that the link must show, in milliseconds: the proxy, curl and nginx add
    /// some of their own to what it is asked for.
    double shortestTripMs = 0;
    double longestTripMs = 0;
    /// All of the work, and its small files alone.
    std::string tree;
    std::string smallTree;
    int smallCount = 0;
    bool isSecure = false;
};

/// Runs curl on the configuration `lines`, each transfer's `--write-out` going to the output.
Finished CurlEach(Trees& trees, const Route& route, const std::string& lines,
                  const std::string& writeOut) {
    const std::string configPath = fs::path(trees.Scratch()) / "check.config";
    Platform::FileStream(configPath, Platform::FileMode::Create).Write(AsBytes(lines));
    std::vector<std::string> words = {"curl",   "-sSf",     "--http1.1", "--write-out",
                                      writeOut, "--config", configPath};
    if (!route.authorities.empty()) {
        words.insert(words.end(), {"--cacert", route.authorities});
    }
    return RunProgram(trees.Scratch(), words);
}

/// The link as curl finds it: the round trip as the median of a ping-pong of one byte on one
/// connection, and the bandwidth of one large file. Answers why the link is not what it was
/// asked to be, or "".
std::string CheckLink(benchmark::State& state, Trees& trees, const Route& route,
                      const LinkCase& link) {
    constexpr int Pings = 21;
    std::string pings;
    for (int i = 0; i < Pings; ++i) {
        pings += "url = \"" + route.root + "/" + PingFile + "\"\noutput = \"/dev/null\"\n";
    }
    const Finished pinged = CurlEach(trees, route, pings, "%{time_total}\n");
    std::vector<double> trips;
    std::istringstream lines(pinged.out);
    for (double seconds = 0; lines >> seconds;) {
        trips.push_back(seconds);
    }
    // The first takes in the connection's set-up.
    if (pinged.status != 0 || trips.size() != Pings) {
        return "The ping-pong over the link failed: " + Testing::LastLine(pinged.err);
    }
    std::sort(trips.begin() + 1, trips.end());
    const double tripMs = trips[1 + Pings / 2] * 1000;

    const std::string large = route.root + "/large/" + trees.Files("large").at(1);
    const Finished fetched = CurlEach(
        trees, route, "url = \"" + large + "\"\noutput = \"/dev/null\"\n", "%{speed_download}");
    const double megabits = std::strtod(fetched.out.c_str(), nullptr) * 8 / 1e6;
    if (fetched.status != 0) {
        return "A large file over the link failed: " + Testing::LastLine(fetched.err);
    }
    state.counters["link round trip ms"] = tripMs;
    state.counters["link Mbit/s"] = megabits;

    const double askedMegabits = link.settings.bitsPerSecond / 1e6;
    if (tripMs < link.shortestTripMs || tripMs > link.longestTripMs ||
        megabits < askedMegabits * 0.9 || megabits > askedMegabits * 1.05) {
        return Platform::Format(
            "The link is to have {0} to {1} ms and {2} Mbit/s, and has {3} ms and {4} Mbit/s.",
            link.shortestTripMs, link.longestTripMs, askedMegabits, tripMs, megabits);
    }
    return {};
}

/// A launch at 30 frames a second over a link, against curl fetching the same files through it
/// four at a time plus the launch with nothing to patch; neither syncs. Also the small files
/// alone, in files a second.
void PatchOverLink(benchmark::State& state, const LinkCase& link) {
    Trees& trees = Trees::Get();
    if (!Ready(state, trees)) {
        return;
    }
    const std::string& direct = link.isSecure ? trees.SecureUrl() : trees.Url();
    const Link proxy(std::stoi(direct.substr(direct.rfind(':') + 1)), link.settings);
    const Route route{
        .root = Platform::Format("{0}:{1}", direct.substr(0, direct.rfind(':')), proxy.Port()),
        .authorities = link.isSecure ? trees.Authorities() : std::string(),
        .syncs = false};
    std::string problem;
    double curl = 0;
    Probed nothing;
    Probed launch;
    Probed small;
    for ([[maybe_unused]] auto iteration : state) {
        problem = CheckLink(state, trees, route, link);
        if (!problem.empty()) {
            break;
        }
        nothing = LaunchAt30(trees, "base", route);
        curl = Curl(trees, link.tree, route);
        launch = LaunchAt30(trees, link.tree, route);
        small = LaunchAt30(trees, link.smallTree, route);
    }
    if (!problem.empty()) {
        Skip(state, problem);
        return;
    }
    if (!AllRan<Probed>(state, curl, {&nothing, &launch, &small})) {
        return;
    }
    state.counters["curl s"] = curl;
    state.counters["nothing s"] = nothing.seconds;
    state.counters["launch s"] = launch.seconds;
    state.counters["over curl"] = launch.seconds / (curl + nothing.seconds);
    state.counters["share over"] = launch.over / launch.frames;
    state.counters["longest ms"] = launch.longestMs;
    state.counters["small files/s"] = link.smallCount / (small.seconds - nothing.seconds);
}

const LinkSettings WiFi{.roundTrip = std::chrono::milliseconds(8), .bitsPerSecond = 200e6};
const LinkSettings Mobile{.roundTrip = std::chrono::milliseconds(60), .bitsPerSecond = 40e6};

BENCHMARK_CAPTURE(PatchOverLink, WiFi,
                  {.settings = WiFi,
                   .shortestTripMs = 8,
                   .longestTripMs = 10,
                   .tree = "all",
                   .smallTree = "small",
                   .smallCount = SmallCount})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PatchOverLink, WiFiSecure,
                  {.settings = WiFi,
                   .shortestTripMs = 8,
                   .longestTripMs = 10,
                   .tree = "all",
                   .smallTree = "small",
                   .smallCount = SmallCount,
                   .isSecure = true})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PatchOverLink, Mobile,
                  {.settings = Mobile,
                   .shortestTripMs = 57,
                   .longestTripMs = 63,
                   .tree = "mobile",
                   .smallTree = "mobile-small",
                   .smallCount = MobileSmallCount})
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);

/// A first patch of `count` tiny and small files at 30 frames a second, against curl fetching them
/// eight at a time plus the launch with nothing to patch that follows it on the same device.
/// Neither side syncs beyond what the launch does itself. Also the peak resident memory of the
/// three launches, the sample's own among them.
void PatchManyFiles(benchmark::State& state) {
    Trees& trees = Trees::Get();
    if (!Ready(state, trees)) {
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    const std::string tree = Platform::Format("many-{0}", count);
    const Route route{.syncs = false, .transfers = 8};
    // Generous: a launch that hangs still ends the run.
    const ProbeOptions options{.measurePeak = true, .timeoutSeconds = 60 + count / 100};
    Probed sample;
    double curl = 0;
    Probed launch;
    Probed nothing;
    for ([[maybe_unused]] auto iteration : state) {
        sample = LaunchAt30(trees, "base", route, options);
        curl = Curl(trees, tree, route);
        const std::string data = trees.Device("many");
        launch = ProbeOn(trees, data, tree, route, options);
        nothing = ProbeOn(trees, data, tree, route, options);
        fs::remove_all(data);
    }
    if (!AllRan<Probed>(state, curl, {&sample, &launch, &nothing})) {
        return;
    }
    constexpr double MiB = 1 << 20;
    state.counters["curl s"] = curl;
    state.counters["nothing s"] = nothing.seconds;
    state.counters["launch s"] = launch.seconds;
    state.counters["over curl"] = launch.seconds / (curl + nothing.seconds);
    state.counters["ms per file"] = (launch.seconds - nothing.seconds) * 1000 / count;
    state.counters["frames over"] = launch.over;
    state.counters["longest ms"] = launch.longestMs;
    state.counters["peak MiB sample"] = sample.process.peakMiB;
    state.counters["peak MiB nothing"] = nothing.process.peakMiB;
    state.counters["peak MiB"] = launch.process.peakMiB;
    state.counters["B per resource"] =
        (nothing.process.peakMiB - sample.process.peakMiB) * MiB / count;
    // Of what the patch may hold above the launch with nothing to patch: 16 MiB and 1 KiB a file.
    state.counters["patch peak share"] =
        (launch.process.peakMiB - nothing.process.peakMiB) * MiB / (16 * MiB + 1024.0 * count);
}

BENCHMARK(PatchManyFiles)
    ->Arg(20000)
    ->Arg(200000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond);

constexpr const char* Everything = "PatchEverything/iterations:1/repeats:1";
constexpr const char* At30 = "PatchAt30Frames/iterations:1/repeats:1";
constexpr const char* ManyFiles20000 = "PatchManyFiles/20000/iterations:1/repeats:1";
constexpr const char* ManyFiles200000 = "PatchManyFiles/200000/iterations:1/repeats:1";

[[maybe_unused]] const Target Targets[] = {
    Target::AtMost(Everything, "over curl", 1.5),
    Target::AtMost(Everything, "peak MiB", 64),
    Target::AtMost(Everything, "peak MiB with 1 GiB", 64),
    // The time beyond a launch with nothing to patch.
    Target::AtMost(At30, "large over curl", 2),
    // 99 frames in 100 within 1/30 s of the main thread's time.
    Target::AtMost(At30, "share over", 0.01),
    Target::AtMost(At30, "small share over", 0.01),
    // Over a phone's links, against curl plus a launch with nothing to patch.
    Target::AtMost("PatchOverLink/WiFi/iterations:1/repeats:1", "over curl", 1.2),
    Target::AtMost("PatchOverLink/Mobile/iterations:1/repeats:1", "over curl", 1.2),
    // A first patch of many small files goes at the network's pace, and holds memory by its bytes.
    Target::AtMost(ManyFiles20000, "over curl", 2),
    Target::CounterRatio(ManyFiles200000, ManyFiles20000, "ms per file", 1.2),
    Target::AtMost(ManyFiles20000, "frames over", 0),
    Target::AtMost(ManyFiles200000, "frames over", 0),
    Target::AtMost(ManyFiles20000, "B per resource", 640),
    Target::AtMost(ManyFiles200000, "B per resource", 640),
    Target::AtMost(ManyFiles20000, "patch peak share", 1),
    Target::AtMost(ManyFiles200000, "patch peak share", 1),
};

}  // namespace
}  // namespace QL::Bench
