/*
 * Times the launched modules in three situations: a frame in which nothing happens, a state
 * machine that changes state in each update, and spawning from a small and a large object pool.
 * Each benchmark launches the modules, builds what it needs in their managers and lets RunWarm
 * repeat one step. The pools and the state machine are destroyed afterwards, as they belong to
 * managers that other benchmarks use too.
 */
#include <algorithm>
#include <random>
#include <vector>

#include "module_scene.h"
#include "platform/scene/frame_loop.h"
#include "platform/services/service.h"
#include "platform/services/web_socket.h"
#include "shell/global_accessor.h"
#include "shell/module_components.h"
#include "targets.h"

namespace QL::Bench {
namespace {

struct Walker {};

/// Changes to its twin in every update.
template <bool IsLeft>
class Foot final : public Fsm::FsmState<Walker> {
    void OnUpdate(Fsm::IFsm<Walker>& fsm, float /*game*/, float /*real*/) override {
        // Foot<true> asks for Foot<false> and the other way round, so the two states alternate and
        // no update is without a change.
        ChangeState(fsm, Platform::TypeOf<Foot<!IsLeft>>());
    }
};

class Prop final : public ObjectPool::ObjectBase {
public:
    static Pooled<Prop> Create(std::string_view name) {
        auto prop = ReferencePool::Acquire<Prop>();
        prop->Initialize(name, std::make_shared<int>());
        return prop;
    }

private:
    void Release(bool /*isShutdown*/) override {}
};

/// A connection on which nothing happens.
struct QuietLine final : Platform::IWebSocketService, Platform::IWebSocket {
    std::unique_ptr<IWebSocket> Connect(const std::string& /*address*/) override {
        return std::make_unique<QuietLine>();
    }
    [[nodiscard]] std::size_t HeldLimit() const override { return std::size_t{16} << 20; }

    void Poll(std::deque<Platform::WebSocketEvent>& /*events*/) override {}
    void Send(Bytes /*message*/) override {}
    void Close() override {}
};

/// With a channel, and a pool whose automatic pass runs every frame.
void IdleFrame(benchmark::State& state) {
    struct NoProtocol final : Network::IMessageHelper {
        void Initialize(Network::INetClient& /*owner*/) override {}
    } protocol;
    LaunchModules();
    if (!_G::NetworkManager()->GetChannel("Game")) {
        Platform::InstallService<Platform::IWebSocketService>(std::make_unique<QuietLine>());
        _G::NetworkManager()
            ->CreateChannel("Game", "ws://127.0.0.1", 1, protocol)
            .ConnectAsync()
            .Forget();
    }
    auto& pool =
        _G::ObjectPoolManager()->CreateMultiSpawnObjectPool<Prop>({.autoReleaseInterval = 0});
    pool.Register(Prop::Create("Idle"), false);
    RunWarm(state, [] { Platform::FrameLoop::Step(1.0F / 30); });
    _G::ObjectPoolManager()->DestroyObjectPool(pool);
}

void FsmUpdate(benchmark::State& state) {
    LaunchModules();
    Walker walker;
    auto& fsm =
        _G::Fsm()->CreateFsm<Walker>(&walker, Fsm::MakeStates<Walker, Foot<true>, Foot<false>>());
    fsm.Start<Foot<true>>();
    RunWarm(state, [] { FrameworkEntry::Update(0, 0); });
    // The state machine was given the address of a local, so it has to go before this function
    // returns.
    _G::Fsm()->DestroyFsm(fsm);
}

/// Goes through all of the pool's names, in an order that no prefetcher follows.
void SpawnAndUnspawn(benchmark::State& state) {
    LaunchModules();
    auto& pool = _G::ObjectPoolManager()->CreateSingleSpawnObjectPool<Prop>();
    std::vector<std::string> names(state.range(0));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Counting from 100,000 keeps the names equally long: the first ends in 100000.prefab, the
        // 10,000th in 109999.prefab. They share a long beginning and differ in their digits alone,
        // so telling two apart means reading almost to the end.
        names[i] = "Assets/Works/Resource/Prefab/" + std::to_string(100'000 + i) + ".prefab";
        pool.Register(Prop::Create(names[i]), false);
    }
    // The constant seed gives the same order in each run, which keeps runs comparable.
    std::ranges::shuffle(names, std::mt19937(1));
    std::size_t next = 0;
    // The index runs on and the remainder wraps it: with 100 names, the 101st call has next at 100
    // and takes names[0] again. Each object goes back in the same step, so it is free when its
    // name comes round.
    RunWarm(state, [&] { pool.Unspawn(pool.Spawn(names[next++ % names.size()])); });
    _G::ObjectPoolManager()->DestroyObjectPool(pool);
}

BENCHMARK(IdleFrame);
BENCHMARK(FsmUpdate);
BENCHMARK(SpawnAndUnspawn)->Arg(100)->Arg(10'000);

[[maybe_unused]] const Target Targets[] = {
    Target::NoAllocations("IdleFrame"),
    Target::NoAllocations("FsmUpdate"),
    Target::NoAllocations("SpawnAndUnspawn/10000"),
    Target::Cost("SpawnAndUnspawn/10000", "SpawnAndUnspawn/100", 3),
};

}  // namespace
}  // namespace QL::Bench
