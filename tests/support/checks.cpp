/*
 * Gives tests byte data, the console's messages and the reference pool's figures, and drives the
 * frame loop on the calling thread. CaptureConsole has to run before TakeLog can find anything,
 * since its sink fills the store that TakeLog empties.
 */
#include "support/checks.h"

#include <map>
#include <mutex>
#include <random>
#include <sstream>

#include "base/utility/default_compression_helper.h"
#include "platform/async/main_thread.h"
#include "platform/runtime/memory_stream.h"
#include "platform/scene/frame_loop.h"

namespace QL::Testing {
namespace {

using Platform::Console::Severity;

struct Captured {
    std::mutex mutex;
    std::map<Severity, Trace> entries;
};

// The object is never destroyed, so a message that arrives while static objects are being torn
// down still finds its mutex and map.
Captured& TheCaptured() {
    static auto& s_Captured = *new Captured;
    return s_Captured;
}

}  // namespace

// Reads numbers separated by whitespace until one fails to parse. Only the low eight bits of each
// are kept, so "1F 8B" gives two bytes, but "1F8B" gives the single byte 8B.
Bytes Hex(std::string_view digits) {
    Bytes bytes;
    std::istringstream stream{std::string(digits)};
    for (unsigned byte = 0; stream >> std::hex >> byte;) {
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

Bytes Noise(std::size_t size) {
    std::mt19937 random(7);
    Bytes bytes(size);
    std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(random()); });
    return bytes;
}

Bytes ToBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

Bytes Gzip(ByteView bytes) {
    Platform::MemoryStream packed;
    DefaultCompressionHelper().Compress(bytes, packed);
    return packed.Contents();
}

void CaptureConsole() {
    Platform::Console::SetSink([](Severity severity, std::string_view message) {
        const std::scoped_lock lock(TheCaptured().mutex);
        TheCaptured().entries[severity].emplace_back(message);
    });
}

Trace TakeLog(Severity severity) {
    const std::scoped_lock lock(TheCaptured().mutex);
    return std::exchange(TheCaptured().entries[severity], {});
}

Trace TakeErrors() {
    return TakeLog(Severity::Error);
}

ReferencePoolInfo PoolInfoOf(const Platform::Type& type) {
    const auto infos = ReferencePool::GetAllReferencePoolInfos();
    const auto found = std::ranges::find(infos, &type, &ReferencePoolInfo::Type);
    return found != infos.end() ? *found : ReferencePoolInfo();
}

// The condition is tested first, so one that already holds costs no frame. The deadline is looked
// at only between tests and can not interrupt a condition that blocks.
void RunUntil(const std::function<bool()>& isDone) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!isDone()) {
        if (Clock::now() > deadline) {
            throw std::runtime_error("What the test waits for did not happen.");
        }
        // Waits up to a millisecond for posted work, which keeps the loop from spinning while
        // other threads are busy.
        std::ignore =
            Platform::MainThread::WaitForPosted(Clock::now() + std::chrono::milliseconds(1));
        Platform::FrameLoop::Step(0);
    }
}

void StepFrames(int count, float seconds) {
    for (int i = 0; i < count; ++i) {
        Platform::FrameLoop::Step(seconds);
    }
}

}  // namespace QL::Testing
