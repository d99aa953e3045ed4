/*
 * Measures the longest frame of a download and the growth of the heap meanwhile, with a single
 * agent that reads a local file. Each iteration queues the same verified download twice and steps
 * frames until no task waits or works. The targets compare a file of 256 MiB with one of 16 MiB.
 */
#include <filesystem>
#include <thread>

#include <malloc.h>

#include "base/utility/crc32.h"
#include "core/framework_entry.h"
#include "cpu_time.h"
#include "desktop/http_client.h"
#include "platform/scene/frame_loop.h"
#include "platform/services/service.h"
#include "resource/download/download_manager.h"
#include "support/temp_directory.h"
#include "targets.h"

namespace QL::Bench {
namespace {

double HeapInUse() {
    // uordblks covers what is handed out from the arenas, and hblkhd the blocks that malloc maps
    // on their own, as it does for large buffers.
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

/// Verified downloads of a local file of that many MiB, the second of which finds its target there.
/// The time is that of the longest frame. Frames come slowly, so that buffers fill if they can.
void LongestDownloadFrame(benchmark::State& state) {
    const Testing::TempDirectory directory;
    directory.Write("source", {});
    // Extends the empty file with zeros: 16 << 20 makes 16,777,216 bytes. The loop below hashes as
    // many blocks of zeros, which gives the checksum to expect without reading the file.
    std::filesystem::resize_file(directory / "source", state.range(0) << 20);
    Utility::Verifier::Crc32 hasher;
    for (int i = 0; i < state.range(0); ++i) {
        hasher.HashCore(Bytes(1 << 20));
    }

    Platform::InstallService<Platform::IHttpClient>(Desktop::MakeHttpClient());
    auto& downloads = FrameworkEntry::GetModule<Download::IDownloadManager>();
    downloads.OnCreate({.MaxAgentCount = 1, .Timeout = 30});
    downloads.DownloadFailure().Add([&](const std::any&, Download::DownloadFailureEventArgs& e) {
        state.SkipWithError(e.ErrorMessage.c_str());
    });

    for ([[maybe_unused]] auto iteration : state) {
        for (int i = 0; i < 2; ++i) {
            downloads.AddVerifyDownload(directory / "target", "file://" + directory / "source",
                                        static_cast<std::int32_t>(hasher.HashFinal()));
        }
        const double heapBefore = HeapInUse();
        double heapPeak = 0;
        double longest = 0;
        while (downloads.WaitingTaskCount() + downloads.WorkingAgentCount() > 0) {
            const double start = CpuSeconds();
            Platform::FrameLoop::Step(0);
            FrameworkEntry::Update(0, 0);
            longest = std::max(longest, CpuSeconds() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            heapPeak = std::max(heapPeak, HeapInUse() - heapBefore);
        }
        state.SetIterationTime(longest);
        state.counters[MemoryCounter] = heapPeak;
    }
    // The handler holds a reference to state, and the module outlives this call.
    downloads.DownloadFailure().Clear();
}

BENCHMARK(LongestDownloadFrame)->Arg(16)->Arg(256)->Iterations(1)->UseManualTime();

// The library builds these names from the argument, the iteration count and the manual time, so
// they have to follow the registration above.
constexpr const char* Large = "LongestDownloadFrame/256/iterations:1/manual_time";
constexpr const char* Small = "LongestDownloadFrame/16/iterations:1/manual_time";

[[maybe_unused]] const Target Targets[] = {
    Target::Memory(Large, Small, 1.5),
    // Hashing in a frame would make it 16 times.
    Target::Cost(Large, Small, 5),
};

}  // namespace
}  // namespace QL::Bench
