#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "program.h"
#include "support/last_line.h"
#include "support/temp_directory.h"
#include "targets.h"

// ql-packer publishing a big game's content into an empty CDN folder, and then the same content
// again, which finds every file there already. Each publish is a process of its own, run to its
// end. The content is made once and kept in the build folder, as it takes longer to make than to
// pack.
namespace QL::Bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Layout {
    /// Each file a resource of its own, named by an exact pattern.
    OneFileResources,
    /// Twenty files to a resource: every other one takes "<folder>/*.txt" of its folder, and the
    /// others "<folder>/**" of a folder of four folders.
    Patterns,
};

constexpr int FilesPerPatternResource = 20;

struct Game {
    fs::path manifest;
    fs::path content;
    int files = 0;
    int resources = 0;
};

void WriteText(const fs::path& file, const std::string& text) {
    Platform::FileStream(file.string(), Platform::FileMode::Create).Write(AsBytes(text));
}

/// The content and its resource manifest, made on the first call and kept in the build folder.
Game Prepare(Layout layout, int files) {
    const bool isOneFile = layout == Layout::OneFileResources;
    const fs::path folder = fs::path(QL_BENCH_CACHE_PATH) / "packer" /
                            Platform::Format("{0}-{1}", isOneFile ? "files" : "patterns", files);
    const int resources = isOneFile ? files : files / FilesPerPatternResource;
    const Game game{.manifest = folder / "resources.json",
                    .content = folder / "content",
                    .files = files,
                    .resources = resources};
    const fs::path done = folder / "done";
    if (fs::exists(done)) {
        return game;
    }
    fs::remove_all(folder);
    std::string manifest =
        R"({"identifier": "com.qv.mirefen.google", "package": {"launchScene": "Launch.scene"},)"
        "\n \"resources\": [\n";
    for (int resource = 0; resource < resources; ++resource) {
        std::string pattern;
        if (isOneFile) {
            pattern = Platform::Format("Files/f{0}.txt", resource);
            fs::create_directories((game.content / pattern).parent_path());
            WriteText(game.content / pattern, Platform::Format("file {0}\n", resource));
        } else {
            const bool isDeep = resource % 2 == 1;
            const std::string under = Platform::Format("Folders/d{0}", resource);
            pattern = under + (isDeep ? "/**" : "/*.txt");
            for (int file = 0; file < FilesPerPatternResource; ++file) {
                const fs::path path =
                    isDeep ? game.content / under / Platform::Format("s{0}", file % 4) /
                                 Platform::Format("f{0}.txt", file)
                           : game.content / under / Platform::Format("f{0}.txt", file);
                fs::create_directories(path.parent_path());
                WriteText(path, Platform::Format("file {0} of {1}\n", file, resource));
            }
        }
        manifest += Platform::Format(R"(  {{"name": "r/{0}", "assets": ["{1}"]}}{2})", resource,
                                     pattern, resource + 1 < resources ? ",\n" : "\n");
    }
    WriteText(game.manifest, manifest + " ]\n}\n");
    WriteText(done, "");
    return game;
}

struct Published {
    Finished process;
    double seconds = 0;
};

Published RunPublish(const Testing::TempDirectory& scratch, const Game& game,
                     const std::string& cdn) {
    const auto start = Clock::now();
    Published published{.process =
                            RunProgram(scratch.Path(),
                                       {QL_PACKER_PATH, "publish", "--manifest",
                                        game.manifest.string(), "--content", game.content.string(),
                                        "--keys", scratch / "keys", "--cdn", cdn, "--local"},
                                       true)};
    published.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return published;
}

/// Peak resident memory of each publish so far, by its number of files and layout.
std::map<std::pair<Layout, int>, double>& Peaks() {
    static std::map<std::pair<Layout, int>, double> s_Peaks;
    return s_Peaks;
}

/// The time is that of the publish into an empty folder. `reference` is the smaller publish that
/// the growth of the peak memory is measured from, 0 for none.
void PackerPublish(benchmark::State& state, Layout layout, int files, int reference) {
    const Game game = Prepare(layout, files);
    const Testing::TempDirectory scratch;
    Published fresh;
    Published unchanged;
    for ([[maybe_unused]] auto iteration : state) {
        const std::string cdn = scratch / "cdn";
        fs::remove_all(cdn);
        fresh = RunPublish(scratch, game, cdn);
        unchanged = RunPublish(scratch, game, cdn);
        state.SetIterationTime(fresh.seconds);
    }
    for (const Published* published : {&fresh, &unchanged}) {
        if (published->process.status != 0) {
            const std::string why =
                "The publish failed: " + Testing::LastLine(published->process.err);
            std::fprintf(stderr, "%s\n", why.c_str());
            state.SkipWithError(why.c_str());
            return;
        }
    }
    Peaks()[{layout, files}] = fresh.process.peakMiB;
    state.counters["us per file"] = fresh.seconds / files * 1e6;
    state.counters["unchanged s"] = unchanged.seconds;
    state.counters["peak MiB"] = fresh.process.peakMiB;
    if (reference > 0) {
        if (!Peaks().contains({layout, reference})) {
            const Game smaller = Prepare(layout, reference);
            const Testing::TempDirectory other;
            Peaks()[{layout, reference}] =
                RunPublish(other, smaller, other / "cdn").process.peakMiB;
        }
        const double growth = (fresh.process.peakMiB - Peaks()[{layout, reference}]) * (1 << 20);
        const int resources = game.resources - Prepare(layout, reference).resources;
        state.counters["growth B per resource"] = growth / resources;
        state.counters["growth B per file"] = growth / (files - reference);
    }
}

struct Case {
    Layout layout;
    int files;
    int reference;
    const char* name;
};

constexpr Case Cases[] = {
    {Layout::OneFileResources, 20'000, 0, "PackerPublish/OneFileResources/20000"},
    {Layout::OneFileResources, 200'000, 20'000, "PackerPublish/OneFileResources/200000"},
    {Layout::Patterns, 20'000, 0, "PackerPublish/Patterns/20000"},
    {Layout::Patterns, 100'000, 20'000, "PackerPublish/Patterns/100000"},
};

[[maybe_unused]] const bool Registered = [] {
    for (const Case& each : Cases) {
        benchmark::RegisterBenchmark(each.name, PackerPublish, each.layout, each.files,
                                     each.reference)
            ->Iterations(1)
            ->Repetitions(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    return true;
}();

constexpr const char* OneFile =
    "PackerPublish/OneFileResources/200000/iterations:1/repeats:1/manual_time";
constexpr const char* Patterns = "PackerPublish/Patterns/100000/iterations:1/repeats:1/manual_time";

[[maybe_unused]] const Target Targets[] = {
    // Ten times the files, each costing at most 1.3 times as much.
    Target::Cost(OneFile, "PackerPublish/OneFileResources/20000/iterations:1/repeats:1/manual_time",
                 13),
    Target::AtMost(OneFile, "growth B per resource", 1024),
    // Five times the files.
    Target::Cost(Patterns, "PackerPublish/Patterns/20000/iterations:1/repeats:1/manual_time", 6.5),
    Target::AtMost(Patterns, "growth B per file", 1024),
};

}  // namespace
}  // namespace QL::Bench
