/*
 * Checks how the framework creates modules on request, updates them by priority, shuts them down
 * in reverse and finds their classes by name. Small probe modules write their calls to a shared
 * trace, and an action stored under an entry's text runs at that moment, which lets a test throw
 * or shut down from inside a call. The modules belong to the framework and not to a test, so a
 * test that creates some ends with a shutdown when it needs them gone.
 */
#include "core/framework_entry.h"

#include "base/framework_log.h"
#include "base/utility/assembly.h"
#include "base/utility/marshal.h"
#include "core/event_manager.h"
#include "core/localization/localization_manager.h"
#include "core/network/network_manager.h"
#include "core/object_pool/object_pool_manager.h"
#include "core/procedure_manager.h"
#include "core/setting/setting_manager.h"
#include "platform/async/main_thread.h"
#include "platform/async/thread_pool.h"
#include "platform/runtime/type_registry.h"
#include "support/checks.h"

namespace Elsewhere {

// Lies outside the QL namespace, so the lookup must refuse it before it searches for a class.
struct IOutsider {
    virtual ~IOutsider() = default;
    virtual void Act() = 0;
};

}  // namespace Elsewhere

namespace QL::Testing {
namespace {

Trace s_Trace;
std::map<std::string, std::function<void()>> s_Actions;

template <char Letter, int Rank>
struct IProbe {
    virtual ~IProbe() = default;
    virtual void Note(const std::string& what) = 0;
};

template <char Letter, int Rank>
struct Probe final : FrameworkModule, IProbe<Letter, Rank> {
    ~Probe() override { Note("gone"); }

    void Note(const std::string& what) override {
        // Copied, because the action below may add to the trace and so move its entries. The
        // parentheses make a string first, since adding a char to a literal would only shift a
        // pointer.
        const std::string entry = s_Trace.emplace_back(Letter + (" " + what));
        if (s_Actions.contains(entry)) {
            // The action stays in the map and runs again whenever the same entry is written.
            s_Actions[entry]();
        }
    }

    [[nodiscard]] int Priority() const override { return Rank; }
    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) override { Note("update"); }
    void Shutdown() override { Note("shutdown"); }
};

// The framework finds a class by the interface's name without its leading I, so the probes must be
// registered. b and c share a priority to show how ties are settled.
QL_REGISTER_TYPE(Probe<'a', 9>);
QL_REGISTER_TYPE(Probe<'b', 7>);
QL_REGISTER_TYPE(Probe<'c', 7>);
QL_REGISTER_TYPE(Probe<'d', -2>);

// No class named Unbuilt is registered. Abstract below is registered but can't be instantiated, so
// the two interfaces fail at different steps.
struct IUnbuilt : IProbe<'x', 0> {};
struct IAbstract : IProbe<'y', 0> {};
struct Abstract : FrameworkModule {};

QL_REGISTER_TYPE(Abstract);

template <class Interface>
int PriorityOf() {
    // The interface and FrameworkModule are separate bases of the module, so only a dynamic cast
    // can cross from one to the other.
    return dynamic_cast<FrameworkModule&>(FrameworkEntry::GetModule<Interface>()).Priority();
}

TEST(FrameworkEntry, UpdatesByPriorityAndDestroysOnlyAfterAllHaveShutDown) {
    // Modules are requested in the order b, d, c, a, so the update order can't come from creation
    // alone. Only the tie of b and c follows it.
    const auto handle = HandleToModule(FrameworkEntry::GetModule<IProbe<'b', 7>>());
    FrameworkEntry::GetModule<IProbe<'d', -2>>();
    FrameworkEntry::GetModule<IProbe<'c', 7>>();
    FrameworkEntry::GetModule<IProbe<'a', 9>>();
    EXPECT_EQ((&FrameworkEntry::GetModule<IProbe<'b', 7>>()), handle.Get());
    FrameworkEntry::Update(0, 0);
    EXPECT_THAT(std::exchange(s_Trace, {}),
                ElementsAre("a update", "b update", "c update", "d update"));

    std::atomic<bool> hasWorked = false;
    // Module a is the last to shut down and starts background work there. The noise takes some
    // time to make, so the flag is set in time only if the framework waits for the work before
    // destroying modules.
    s_Actions["a shutdown"] = [&] {
        Platform::ThreadPool::Run([&] { hasWorked = !Noise(1 << 20).empty(); }).Forget();
    };
    // The handle to b is already empty here, although b itself is destroyed after a.
    s_Actions["a gone"] = [&] { EXPECT_TRUE(hasWorked && !handle); };
    ReferencePool::RemoveAll<IReference>();
    Utility::Marshal::EnsureCachedHGlobalSize(1);
    FrameworkLog::SetLogHelper(std::make_shared<DefaultLogHelper>());
    FrameworkEntry::Shutdown();
    EXPECT_THAT(s_Trace, ElementsAre("d shutdown", "c shutdown", "b shutdown", "a shutdown",
                                     "a gone", "b gone", "c gone", "d gone"));
    // Neither part can be negative, so a sum of 0 means that both the pools and the cached block
    // are gone.
    EXPECT_EQ(ReferencePool::Count() + Utility::Marshal::CachedHGlobalSize(), 0);
    Log::Fatal("nobody listens");
    // A request after the shutdown creates a new module, which the old handle must not match.
    EXPECT_NE(HandleToModule(FrameworkEntry::GetModule<IProbe<'b', 7>>()), handle);
}

TEST(FrameworkEntry, AWalkEndsAtAFailureOrAShutdownFromInside) {
    FrameworkEntry::GetModule<IProbe<'a', 9>>();
    FrameworkEntry::GetModule<IProbe<'d', -2>>();
    s_Actions["a update"] = [] { throw FrameworkException("boom"); };
    // The exception ends the walk, so d is never updated.
    EXPECT_FAILS(FrameworkEntry::Update(0, 0), "boom");

    s_Actions["a update"] = [] {
        FrameworkEntry::Shutdown();
        s_Trace.emplace_back("returned");
    };
    // A shutdown asked for during a shutdown changes nothing: the trace names each module once.
    s_Actions["d shutdown"] = FrameworkEntry::Shutdown;
    FrameworkEntry::Update(0, 0);
    // "returned" precedes "d shutdown", so a shutdown requested in an update waits until that
    // update is over. The rest of the walk is dropped, as there is no "d update".
    EXPECT_THAT(s_Trace, ElementsAre("a update", "a update", "returned", "d shutdown", "a shutdown",
                                     "a gone", "d gone"));
}

TEST(FrameworkEntry, AShutdownDuringADeferralComesAfterTheOutermostOrAtTheNextUpdate) {
    FrameworkEntry::GetModule<IProbe<'a', 9>>();
    {
        const FrameworkEntry::ShutdownDeferral outer;
        {
            const FrameworkEntry::ShutdownDeferral inner;
            // The request is only remembered. The end of the inner deferral doesn't release it,
            // because the outer one still holds.
            FrameworkEntry::Shutdown();
        }
        s_Trace.emplace_back("inner ended");
    }
    s_Trace.emplace_back("outer ended");
    // The end of the outer deferral posts the shutdown to the main thread, so it comes after
    // "outer ended".
    Platform::MainThread::RunPosted();
    EXPECT_THAT(std::exchange(s_Trace, {}),
                ElementsAre("inner ended", "outer ended", "a shutdown", "a gone"));

    FrameworkEntry::GetModule<IProbe<'a', 9>>();
    {
        const FrameworkEntry::ShutdownDeferral deferral;
        FrameworkEntry::Shutdown();
    }
    // The update carries out the pending shutdown first, and a gets no update of its own.
    FrameworkEntry::Update(0, 0);
    // What was posted finds that the shutdown has come, and leaves the new module alone.
    FrameworkEntry::GetModule<IProbe<'b', 7>>();
    Platform::MainThread::RunPosted();
    EXPECT_THAT(s_Trace, ElementsAre("a shutdown", "a gone"));
    // Removes the module that the posted call spared.
    FrameworkEntry::Shutdown();
}

TEST(FrameworkEntry, FindsTheCoreModulesByTheirInterfacesAndNothingElse) {
    EXPECT_EQ(PriorityOf<Localization::ILocalizationManager>(), 10);
    EXPECT_EQ(PriorityOf<Event::IEventManager>(), 7);
    EXPECT_EQ(PriorityOf<ObjectPool::IObjectPoolManager>(), 6);
    EXPECT_EQ(PriorityOf<Network::INetworkManager>(), 3);
    EXPECT_EQ(PriorityOf<Fsm::IFsmManager>(), 1);
    EXPECT_EQ(PriorityOf<Setting::ISettingManager>(), 0);
    EXPECT_EQ(PriorityOf<Procedure::IProcedureManager>(), -2);

    EXPECT_FAILS(PriorityOf<Procedure::ProcedureManager>(),
                 "You must get module by interface, but 'QL.Procedure.ProcedureManager' is not.");
    EXPECT_FAILS(PriorityOf<Elsewhere::IOutsider>(),
                 "You must get a framework module, but 'Elsewhere.IOutsider' is not.");
    EXPECT_FAILS(PriorityOf<IUnbuilt>(),
                 "Can not find framework module type 'QL.Testing.Unbuilt'.");
    EXPECT_FAILS(PriorityOf<IAbstract>(), "Can not create module 'QL.Testing.Abstract'.");
}

TEST(FrameworkEntry, FindsEveryModuleClassByTheNameInTheModuleTable) {
    const std::pair<std::string_view, int> table[] = {
        {"QL.Resource.ResourceManager", 100},
        {"QL.Audio.AudioManager", 11},
        {"QL.Localization.LocalizationManager", 10},
        {"QL.Event.EventManager", 7},
        {"QL.ObjectPool.ObjectPoolManager", 6},
        {"QL.Download.DownloadManager", 5},
        {"QL.FileSystem.FileSystemManager", 4},
        {"QL.Network.NetworkManager", 3},
        {"QL.SceneManager", 2},
        {"QL.Fsm.FsmManager", 1},
        {"QL.Setting.SettingManager", 0},
        {"QL.Procedure.ProcedureManager", -2},
    };
    for (const auto& [name, priority] : table) {
        SCOPED_TRACE(name);
        const Platform::Type* type = Utility::Assembly::GetType(name);
        // Stops before the pointer is used. The trace above names the row that failed.
        ASSERT_NE(type, nullptr);
        // Creates a separate instance through the type, so the framework's own modules aren't
        // touched.
        EXPECT_EQ(type->CreateInstance<FrameworkModule>()->Priority(), priority);
    }
    // Its own name finds the same class, and so the same module.
    EXPECT_EQ(Utility::Assembly::GetType("QL.SceneManager, QL"),
              Utility::Assembly::GetType("QL.Resource.SceneManager"));
    EXPECT_EQ(Utility::Assembly::GetType("QL.SceneManager"),
              Utility::Assembly::GetType("QL.Resource.SceneManager"));
}

}  // namespace
}  // namespace QL::Testing
