/*
 * Checks how object pools lend, release and destroy their items, with time under the test's
 * control. Add moves the fake clock on and hands a new Item to a pool; the pool calls back into
 * the item, whose Release appends its name to a shared log that TakeReleased reads and empties.
 * The log keeps the order, so a test can state which items went and in which turn. Hooks on the
 * items let a test call the pool again from inside a callback.
 */
#include "core/framework_entry.h"
#include "core/object_pool/object_pool_manager.h"
#include "platform/scene/scene_object.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace ObjectPool;
using namespace std::chrono_literals;
using Platform::DateTime;
using Platform::TypeOf;

DateTime s_Now = DateTime() + 1000h;
std::string s_Released;

std::string TakeReleased() {
    return std::exchange(s_Released, {});
}

class Item final : public ObjectBase {
public:
    static Pooled<Item> Create(std::string_view name, PoolTarget target, int priority = 0) {
        auto item = ReferencePool::Acquire<Item>();
        item->Initialize(name, std::move(target), priority);
        return item;
    }

    [[nodiscard]] bool CustomCanReleaseFlag() const override { return !vetoes; }

    // Records are reused, so the counters and hooks of the former object have to go. The hooks
    // become functions that do nothing, as calling an empty std::function would throw.
    void Clear() override {
        ObjectBase::Clear();
        users = 0;
        vetoes = false;
        onSpawn = [] {};
        onRelease = [] {};
    }

    int users = 0;
    bool vetoes = false;
    std::function<void()> onSpawn = [] {};
    std::function<void()> onRelease = [] {};

private:
    void OnSpawn() override {
        ++users;
        onSpawn();
    }
    void OnUnspawn() override { --users; }

    // The name is logged before the hook runs, so whatever the hook releases comes after it. The
    // exclamation mark tells a shutdown from an ordinary release.
    void Release(bool isShutdown) override {
        s_Released += Name() + (isShutdown ? "! " : " ");
        onRelease();
    }
};

class ObjectPoolTest : public ::testing::Test {
protected:
    ObjectPoolTest() {
        Platform::Clock::SetSource([] { return s_Now; });
    }

    /// Registers an item a second after the one before.
    static Item* Add(IObjectPool<Item>& pool, std::string_view name, int priority = 0,
                     bool spawned = false) {
        s_Now += 1s;
        auto item = Item::Create(name, std::make_shared<int>(), priority);
        Item* added = item.get();
        pool.Register(std::move(item), spawned);
        return added;
    }

    IObjectPoolManager& pools = FrameworkEntry::GetModule<IObjectPoolManager>();
    IObjectPool<Item>& pool = pools.CreateSingleSpawnObjectPool<Item>({.name = "Items"});
};

TEST_F(ObjectPoolTest, SpawnsByNameToOneUserOrToMany) {
    const Item* first = Add(pool, "a");
    Add(pool, "b");
    const Item* second = Add(pool, "a");
    EXPECT_EQ(pool.Spawn("a"), first);
    EXPECT_EQ(pool.Spawn("a"), second);
    // b is still free, but Spawn without a name looks for an item whose name is empty, and there
    // is none.
    EXPECT_FALSE(pool.CanSpawn("a") || pool.Spawn("a") || pool.Spawn());
    pool.Unspawn(second->Target().As<int>());
    EXPECT_EQ(pool.Spawn("a"), second);
    EXPECT_EQ(pool.GetAllObjectInfos().at(2).Name, "b");

    auto& shared = pools.CreateMultiSpawnObjectPool<Item>();
    const Item* item = Add(shared, "", 0, true);
    EXPECT_EQ(shared.Spawn(), item);
    EXPECT_EQ(shared.GetAllObjectInfos().at(0).SpawnCount, 2);
    EXPECT_EQ(item->users, 2);
}

TEST_F(ObjectPoolTest, ReleasesTheLowestPriorityAndLongestUnusedBeyondItsCapacity) {
    Add(pool, "high", 5);
    const Item* reused = Add(pool, "reused", 1);
    Add(pool, "older", 1);
    Add(pool, "lowest", 0);
    const Item* busy = Add(pool, "busy", -1, true);
    pool.SetLocked(Add(pool, "locked", -1), true);
    Add(pool, "vetoes", -1)->vetoes = true;
    pool.Spawn("reused");
    pool.Unspawn(reused);
    EXPECT_EQ(pool.CanReleaseCount(), 4);
    EXPECT_FALSE(pool.ReleaseObject(busy));

    // Seven items for five places means two must go: lowest with priority 0, then older, since
    // reused has the same priority 1 but was used later.
    pool.SetCapacity(5);
    EXPECT_EQ(TakeReleased(), "lowest older ");
    Add(pool, "new", 9);
    pool.SetCapacity(0);
    // While in use, busy outlasted the capacity of 0; once returned it goes at once. The locked
    // and the vetoing item stay until the pool is destroyed.
    pool.Unspawn(busy);
    EXPECT_EQ(TakeReleased(), "reused high new busy ");

    const Platform::Handle handle = &pool;
    EXPECT_TRUE(pools.DestroyObjectPool(pool));
    EXPECT_EQ(TakeReleased(), "locked! vetoes! ");
    EXPECT_FALSE(handle || InUse<Item>() > 0);
}

TEST_F(ObjectPoolTest, ExpiresObjectsAndDropsDestroyedTargetsByRealTime) {
    auto& timed =
        pools.CreateSingleSpawnObjectPool<Item>({.autoReleaseInterval = 5, .expireTime = 10});
    const Platform::Handle object = &Platform::SceneObject::Create();
    Add(timed, "a");
    Add(timed, "b");
    Add(timed, "fresh");
    timed.Register(Item::Create("destroyed", object), true);
    object->Destroy();
    StepFrames();
    timed.SetLocked(object, true);

    // Counted from the start, a was registered at 1 s, b at 2 s and fresh at 3 s, and the clock
    // now stands at 12 s. With an expiry of 10 s, a and b are due and fresh is not.
    s_Now += 9s;
    // The interval follows the second argument: 4 is short of 5 in spite of the 100, and the 1 of
    // the next update completes it.
    FrameworkEntry::Update(100, 4);
    EXPECT_EQ(TakeReleased(), "");
    FrameworkEntry::Update(0, 1);
    // The item named destroyed goes although it is in use and locked, because its target no longer
    // exists.
    EXPECT_EQ(TakeReleased(), "b a destroyed ");

    s_Now += 1s;
    // fresh is 10 s old now, but the interval began anew and has reached just 4 of 5.
    FrameworkEntry::Update(0, 4);
    EXPECT_EQ(TakeReleased(), "");
    EXPECT_EQ(pools.CreateMultiSpawnObjectPool<Item>({.name = "x", .expireTime = 3})
                  .AutoReleaseInterval(),
              3);
}

TEST_F(ObjectPoolTest, LetsAFilterChooseButStillSparesWhatIsInUse) {
    Add(pool, "a");
    Add(pool, "b");
    Item* busy = Add(pool, "busy", 0, true);
    // busy is not offered, the count of 7 is passed on though there are two candidates, and
    // without an expiry the limit is the lowest time. Of the answer b, busy, b the pool releases b
    // once.
    pool.Release(7, [&](const std::vector<Item*>& candidates, int count, DateTime limit) {
        EXPECT_EQ(std::tuple(candidates.size(), count, limit), std::tuple(2U, 7, DateTime::min()));
        return std::vector{candidates[1], busy, candidates[1]};
    });
    EXPECT_EQ(TakeReleased(), "b ");
    EXPECT_FAILS(pool.Release(1, nullptr), "Release object filter callback is invalid.");
}

TEST_F(ObjectPoolTest, AnUnspawnTooManyReachesTheObjectButLeavesItsCountAt0) {
    Item* item = Add(pool, "a", 0, true);
    pool.Unspawn(item);
    s_Now += 1h;
    // By the time this fails, OnUnspawn has run and the last use time is set, but the pool's count
    // is back at 0, so the next Spawn works as usual.
    EXPECT_FAILS(pool.Unspawn(item), "Object 'a' spawn count -1 is less than 0.");
    EXPECT_EQ(std::tuple(item->users, item->LastUseTime()), std::tuple(-1, s_Now));
    EXPECT_EQ(pool.GetAllObjectInfos().at(0).SpawnCount, 0);
    EXPECT_EQ(pool.Spawn("a"), item);
    EXPECT_FALSE(pool.CanSpawn("a"));
}

TEST_F(ObjectPoolTest, AMistakeIsReportedAndLeavesThePoolAsItWas) {
    Item* item = Add(pool, "a");
    EXPECT_FAILS(pool.Unspawn(item), "Object 'a' spawn count -1 is less than 0.");
    EXPECT_THROW(pool.Register(Item::Create("b", item->Target()), true), std::invalid_argument);
    EXPECT_THROW(pool.Register(Pooled<Item>(item), true), std::invalid_argument);
    EXPECT_EQ(pool.Spawn("a"), item);
    pool.ReleaseAllUnused();
    // The surplus Unspawn took users to -1 and Spawn brought it back to 0; the two refused
    // registrations did not touch it. Being in use, the item survives ReleaseAllUnused.
    EXPECT_EQ(std::tuple(pool.Count(), item->users, pool.CanSpawn("b")), std::tuple(1, 0, false));

    auto failing = Item::Create("failing", std::make_shared<int>());
    // Count is still 1 while the hook runs, as the new object is not part of it yet, and the
    // exception leaves it so.
    failing->onSpawn = [&] {
        EXPECT_EQ(pool.Count(), 1);
        throw std::runtime_error("The first user failed.");
    };
    EXPECT_THROW(pool.Register(std::move(failing), true), std::runtime_error);
    EXPECT_EQ(pool.GetAllObjectInfos().size(), 1U);

    int stranger = 42;
    EXPECT_FAILS(
        pool.Unspawn(&stranger),
        "Can not find target in object pool 'QL.Testing.Item.Items', target type is 'int', "
        "target value is '42'.");
    EXPECT_FAILS(pool.Unspawn(PoolTarget()), "Target is invalid.");
    EXPECT_FAILS(pool.Register(nullptr, false), "Object is invalid.");
    EXPECT_FAILS(Item::Create("x", {}), "Target 'x' is invalid.");
    EXPECT_FAILS(pool.SetCapacity(-1), "Capacity is invalid.");
    EXPECT_FAILS(pool.SetExpireTime(-1), "ExpireTime is invalid.");
    EXPECT_FAILS(pools.CreateMultiSpawnObjectPool<Item>({.name = "Items"}),
                 "Already exist object pool 'QL.Testing.Item.Items'.");
    EXPECT_FAILS(pools.HasObjectPool(TypeOf<int>()), "Object type 'int' is invalid.");
    EXPECT_FAILS(pools.GetObjectPools(nullptr), "Condition is invalid.");
}

TEST_F(ObjectPoolTest, AnObjectsReleaseMayUseThePoolWithoutDisturbingThePass) {
    const Item* held = Add(pool, "held", -1, true);
    Item* a = Add(pool, "a");
    const Item* b = Add(pool, "b");
    Add(pool, "c");
    Add(pool, "d");
    Add(pool, "spared", 9);
    // Runs in the middle of a pass that has a, b, c and d to release. The new item gets b's old
    // record, so the pass must not take the equal pointer for the b it chose.
    a->onRelease = [&] {
        pool.Unspawn(held);
        EXPECT_TRUE(pool.ReleaseObject(b));
        EXPECT_EQ(Add(pool, "inTheRecordOfB", 8), b);
    };
    // Six items for two places makes four to release. The hook adds one, so three are left, and
    // held, now free and lowest in priority, follows after the others.
    pool.SetCapacity(2);
    EXPECT_EQ(TakeReleased(), "a b c d held ");

    // These hooks run while the pool is being destroyed: a second destruction is refused, but
    // Spawn still finds the item that has not been released yet.
    pool.Spawn("spared")->onRelease = [&, target = b->Target()] {
        EXPECT_FALSE(pools.DestroyObjectPool(pool));
        pool.Spawn("inTheRecordOfB")->onRelease = [&, target] { pool.Unspawn(target); };
    };
    pools.DestroyObjectPool(pool);
    EXPECT_EQ(TakeReleased(), "spared! inTheRecordOfB! ");
}

TEST_F(ObjectPoolTest, APoolMayBeDestroyedByItsOwnObjectDuringTheModulesUpdate) {
    pool.SetExpireTime(5);
    pool.SetAutoReleaseInterval(0);
    Add(pool, "a");
    // b goes first as an expired item, without a mark; its hook destroys the pool, so a follows
    // with one. The second update must cope with the pool being gone.
    Add(pool, "b")->onRelease = [&] { pools.DestroyObjectPool<Item>("Items"); };
    s_Now += 1h;
    FrameworkEntry::Update(0, 0);
    FrameworkEntry::Update(0, 0);
    EXPECT_EQ(TakeReleased(), "b a! ");
}

TEST_F(ObjectPoolTest, TheModuleFindsPoolsAndReleasesThemByPriority) {
    const ObjectPoolBase& untyped =
        pools.CreateMultiSpawnObjectPool(TypeOf<Item>(), {.name = "Low", .priority = -1});
    EXPECT_EQ(pools.GetObjectPool<Item>("Items"), &pool);
    EXPECT_EQ(pools.GetObjectPool([](const auto& p) { return p.AllowMultiSpawn(); }), &untyped);
    EXPECT_FALSE(pools.HasObjectPool<Item>());

    Add(pool, "normal");
    Add(pool, "held");
    Add(*pools.GetObjectPool<Item>("Low"), "low");
    EXPECT_EQ(untyped.Count(), 1);
    Add(*pools.GetObjectPool<Item>("Low"), "holder", 0, true)->onRelease =
        [&, held = pool.Spawn("held")->Target()] { pool.Unspawn(held); };
    Add(pools.CreateSingleSpawnObjectPool<Item>({.name = "Timed", .expireTime = 5}), "expired");
    s_Now += 1h;
    pools.Release();
    EXPECT_EQ(TakeReleased(), "expired ");
    pools.ReleaseAllUnused();
    FrameworkEntry::Shutdown();
    // Unused items go from the Low pool of priority -1 first, but at shutdown its holder comes
    // last.
    EXPECT_EQ(TakeReleased(), "low normal held! holder! ");
}

}  // namespace
}  // namespace QL::Testing
