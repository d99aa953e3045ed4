#include "platform/scene/frame_loop.h"

#include <algorithm>
#include <optional>

#include "platform/async/completion_source.h"
#include "platform/async/main_thread.h"
#include "platform/async/thread_pool.h"
#include "platform/runtime/console.h"
#include "platform/runtime/scope_exit.h"
#include "platform/scene/application.h"
#include "platform/scene/durable_state.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"
#include "platform/services/audio.h"
#include "platform/services/service.h"

namespace QL::Platform {
namespace {

/// A point of the frame that coroutines wait for; empty while none does.
using Moment = std::optional<CompletionSource<>>;

struct Loop {
    float timeScale = 1;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    std::uint64_t frameCount = 0;
    bool isInFrame = false;
    bool hasQuit = false;
    Moment nextFrame;
    Moment endOfFrame;
};

Loop& TheLoop() {
    static auto& s_Loop = *new Loop;
    return s_Loop;
}

Task<> WaitFor(Moment& moment) {
    return (moment ? *moment : moment.emplace()).GetTask();
}

void Reach(const Moment& moment) {
    if (moment) {
        moment->SetResult();
    }
}

auto EnterFrame(Loop& loop) {
    if (std::exchange(loop.isInFrame, true)) {
        throw std::logic_error("A frame can not be run from inside a frame.");
    }
    return ScopeExit([&loop] { loop.isInFrame = false; });
}

void RunFrame(Loop& loop, World& world) {
    // What the hooks see of the sound is where it stands as this frame begins.
    if (auto* audio = FindService<IAudioService>()) {
        audio->Advance(loop.unscaledDeltaTime);
    }
    // Taken first, so that a start hook that waits for the next frame is not resumed in this one.
    const Moment thisFrame = std::exchange(loop.nextFrame, std::nullopt);
    world.RunStart();
    MainThread::RunPosted();
    Reach(thisFrame);
    world.RunUpdate();
    world.RunEndOfFrame();
    Reach(std::exchange(loop.endOfFrame, std::nullopt));
    // Last, so that what the frame stored is on the disk should the process die before the next.
    DurableState::WritePending();
}

void ShutDown(World& world) {
    world.RunQuit();
    Console::Guard(Application::Quitting());
    ThreadPool::Join();

    // A destroy hook may create objects, such as a singleton that is made on first use. The rounds
    // are limited, so that one which does so every time cannot keep the application from ending.
    constexpr int Rounds = 8;
    for (int round = 0; round < Rounds; ++round) {
        world.DoomEverything();
        world.Sweep();
    }
    ThreadPool::Join();
}

}  // namespace

bool FrameLoop::Step(float realSeconds) {
    Loop& loop = TheLoop();
    if (loop.hasQuit) {
        return false;
    }
    const auto inFrame = EnterFrame(loop);

    World& world = World::Get();
    loop.unscaledDeltaTime = realSeconds;
    loop.deltaTime = realSeconds * loop.timeScale;
    ++loop.frameCount;
    if (!Application::IsQuitRequested()) {
        RunFrame(loop, world);
    }
    if (Application::IsQuitRequested()) {
        loop.hasQuit = true;
        ShutDown(world);
        return false;
    }
    world.Sweep();
    Console::Guard(RunPendingSceneLoad);
    return true;
}

void FrameLoop::IdleUntil(std::chrono::steady_clock::time_point deadline) {
    const auto inFrame = EnterFrame(TheLoop());
    while (!Application::IsQuitRequested() && std::chrono::steady_clock::now() < deadline &&
           MainThread::WaitForPosted(deadline)) {
        MainThread::RunPosted();
    }
}

void FrameLoop::NotifyFocus(bool hasFocus) {
    World::Get().RunFocus(hasFocus);
}

void FrameLoop::NotifyLowMemory() {
    World::Get().RunLowMemory();
}

float Time::DeltaTime() {
    return TheLoop().deltaTime;
}

float Time::UnscaledDeltaTime() {
    return TheLoop().unscaledDeltaTime;
}

std::uint64_t Time::FrameCount() {
    return TheLoop().frameCount;
}

float Time::TimeScale() {
    return TheLoop().timeScale;
}

void Time::SetTimeScale(float scale) {
    TheLoop().timeScale = scale > 0 ? scale : 0;
}

std::chrono::steady_clock::duration Time::SpareShare(float realSeconds) {
    using Duration = std::chrono::steady_clock::duration;
    constexpr float Share = 0.25F;
    constexpr Duration Least = std::chrono::milliseconds(2);
    return std::max(Least, std::chrono::duration_cast<Duration>(
                               std::chrono::duration<float>(realSeconds * Share)));
}

Task<> NextFrame() {
    return WaitFor(TheLoop().nextFrame);
}

Task<> EndOfFrame() {
    return WaitFor(TheLoop().endOfFrame);
}

}  // namespace QL::Platform
