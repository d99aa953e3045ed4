/*
 * Checks state machines, the module that owns them and the procedure module built on top. States
 * share one base that writes each hook to a trace and runs an action waiting under that entry, so
 * a test can change state, throw or destroy the machine in the middle of a hook. The fixture's
 * Update drives the whole framework and returns the trace since it was last taken. Creating a
 * machine and starting it also write to the trace, so tests empty it first when only later hooks
 * matter.
 */
#include "base/variables.h"
#include "core/framework_entry.h"
#include "core/procedure_manager.h"
#include "platform/scene/frame_loop.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace QL::Fsm;
using Platform::TypeOf;

std::string s_Trace;
std::map<std::string, std::function<void()>> s_Actions;

std::string TakeTrace() {
    return std::exchange(s_Trace, {});
}

/// Notes its hooks as "Class.hook", and runs the action that waits under that entry.
template <class Owner, class Base = FsmState<Owner>>
class Noting : public Base {
public:
    using Base::ChangeState;

    // Gives a test a routine that belongs to a state and is still pending when the machine is
    // destroyed.
    Platform::Task<> Wait() { co_await Platform::NextFrame(); }

private:
    void Note(const std::string& hook) {
        // Asks for the dynamic type, so this one base writes the name of the concrete state.
        const std::string entry = std::string(Platform::DynamicTypeOf(*this).Name()) + "." + hook;
        s_Trace += entry + " ";
        // Taking the action out first makes it run only once, and lets it store a new one under
        // the same entry. The node keeps the function alive while it runs.
        if (const auto action = s_Actions.extract(entry)) {
            action.mapped()();
        }
        // Lets the address sanitizer see a state that was freed by its own hook.
        ++m_HookCount;
    }

    void OnInit(IFsm<Owner>& /*fsm*/) override { Note("init"); }
    void OnEnter(IFsm<Owner>& /*fsm*/) override { Note("enter"); }
    void OnUpdate(IFsm<Owner>& /*fsm*/, float /*game*/, float /*real*/) override { Note("update"); }
    void OnLeave(IFsm<Owner>& /*fsm*/, bool isShutdown) override {
        // Tells a machine that is being destroyed, "quit", from an ordinary change of state,
        // "leave".
        Note(isShutdown ? "quit" : "leave");
    }
    void OnDestroy(IFsm<Owner>& /*fsm*/) override { Note("destroy"); }

    int m_HookCount = 0;
};

struct Hero {};
struct Idle : Noting<Hero> {};
struct Walk : Noting<Hero> {};
struct MoonWalk : Noting<Hero> {};

class FsmTest : public ::testing::Test {
protected:
    template <class... States>
    IFsm<Hero>& Create(std::string_view name) {
        return manager.CreateFsm<Hero>(name, &hero, MakeStates<Hero, States...>());
    }

    static std::string Update() {
        // The two times differ on purpose: a state time of 0.5 after one update shows that the
        // first is counted and not the second.
        FrameworkEntry::Update(0.5F, 9);
        return TakeTrace();
    }

    IFsmManager& manager = FrameworkEntry::GetModule<IFsmManager>();
    Hero hero;
};

TEST_F(FsmTest, RunsItsStatesFromInitToDestroy) {
    auto& fsm = Create<Idle, Walk>("a");
    // Creation initializes the states, but a machine that hasn't been started gets no update.
    EXPECT_EQ(Update(), "Idle.init Walk.init ");
    // Changing state inside OnEnter takes effect at once, so Walk is already current when the
    // update comes.
    s_Actions["Idle.enter"] = [&] { Idle::ChangeState<Walk>(fsm); };
    fsm.Start<Idle>();
    EXPECT_EQ(Update(), "Idle.enter Idle.leave Walk.enter Walk.update ");
    EXPECT_EQ(fsm.CurrentStateName(), "QL.Testing.Walk");
    EXPECT_EQ(fsm.CurrentStateTime(), 0.5F);
    EXPECT_EQ(fsm.Owner(), &hero);

    // States added to a running machine are initialized right away and don't disturb the current
    // one.
    fsm.AddStates(MakeStates<Hero, MoonWalk>());
    // A partly qualified name finds nothing. The short name does, and it picks Walk although
    // MoonWalk ends the same way.
    EXPECT_FALSE(Idle::ChangeState(fsm, "Testing.Walk"));
    EXPECT_TRUE(Idle::ChangeState(fsm, "Walk"));
    EXPECT_EQ(TakeTrace(), "MoonWalk.init Walk.leave Walk.enter ");
    EXPECT_EQ(fsm.CurrentStateTime(), 0);

    const auto routine = fsm.GetState<Idle>()->Wait();
    // Captures nothing and takes its data as parameters. The closure dies with this statement,
    // while the coroutine goes on later and keeps copies of its parameters.
    const auto destroysAgain = [](Platform::Task<> awaited,
                                  IFsmManager* fsms) -> Platform::Task<bool> {
        try {
            co_await awaited;
        } catch (const Platform::OperationCanceled&) {
            // Runs while the destruction below is under way, because that cancels the state's
            // routine. The nested call must return false.
            co_return fsms->DestroyFsm<Hero>("a");
        }
        co_return true;
    }(routine, &manager);
    EXPECT_TRUE(manager.DestroyFsm<Hero>("a"));
    EXPECT_FALSE(destroysAgain.Result());
    // The current state quits first, then all states are destroyed in the order in which they were
    // added.
    EXPECT_EQ(Update(), "Walk.quit Idle.destroy Walk.destroy MoonWalk.destroy ");
    EXPECT_EQ(manager.Count() + InUse<QL::Fsm::Fsm<Hero>>(), 0);
}

TEST_F(FsmTest, SaysWhatIsWrong) {
    EXPECT_FAILS(manager.CreateFsm<Hero>(nullptr, {}), "FSM owner is invalid.");
    EXPECT_FAILS(Create<>("a"), "FSM states is invalid.");
    // The list holds one state, and that state is null.
    EXPECT_FAILS(manager.CreateFsm<Hero>(&hero, FsmStates<Hero>(1)), "FSM states is invalid.");
    EXPECT_FAILS((Create<Idle, Idle>("a")),
                 "FSM 'QL.Testing.Hero.a' state 'QL.Testing.Idle' is already exist.");
    // The first Idle was initialized before the duplicate was found, so the failed creation has to
    // destroy it again.
    EXPECT_EQ(TakeTrace(), "Idle.init Idle.destroy ");

    auto& fsm = Create<Idle>("");
    EXPECT_FAILS(Create<Walk>(""), "Already exist FSM 'QL.Testing.Hero'.");
    EXPECT_FAILS(Idle::ChangeState<Idle>(fsm), "Current state is invalid.");
    EXPECT_FAILS(fsm.Start(TypeOf<Hero>()), "State type 'QL.Testing.Hero' is invalid.");
    EXPECT_FAILS(fsm.Start<Walk>(),
                 "FSM 'QL.Testing.Hero' can not start state 'QL.Testing.Walk' which is not exist.");
    fsm.Start<Idle>();
    EXPECT_FAILS(fsm.Start<Idle>(), "FSM is running, can not start again.");
    EXPECT_FAILS(
        Idle::ChangeState<Walk>(fsm),
        "FSM 'QL.Testing.Hero' can not change state to 'QL.Testing.Walk' which is not exist.");
    EXPECT_THROW(Idle::ChangeState(fsm, ""), std::invalid_argument);
    EXPECT_FAILS(fsm.HasData(""), "Data name is invalid.");
    // The refused calls ran no hook: Walk was never initialized, and the second start didn't enter
    // again.
    EXPECT_EQ(TakeTrace(), "Idle.init Idle.enter ");
}

TEST_F(FsmTest, AThrowingLeaveKeepsTheOldStateAndAThrowingEnterTheNewOne) {
    auto& fsm = Create<Idle, Walk>("a");
    fsm.Start<Idle>();
    Update();
    s_Actions["Idle.leave"] = [] { throw std::runtime_error("leave"); };
    EXPECT_THROW(Idle::ChangeState<Walk>(fsm), std::runtime_error);
    // The old state remains current and keeps its time, so the change can be tried again.
    EXPECT_EQ(std::tuple(fsm.CurrentStateName(), fsm.CurrentStateTime()),
              std::tuple("QL.Testing.Idle", 0.5F));

    s_Actions["Walk.enter"] = [] { throw std::runtime_error("enter"); };
    EXPECT_THROW(Idle::ChangeState<Walk>(fsm), std::runtime_error);
    // The new state became current before its hook ran, so the failure doesn't bring Idle back.
    // The next update goes to Walk.
    EXPECT_EQ(std::tuple(fsm.CurrentStateName(), fsm.CurrentStateTime()),
              std::tuple("QL.Testing.Walk", 0.0F));
    EXPECT_EQ(TakeTrace(), "Idle.leave Idle.leave Walk.enter ");
    EXPECT_EQ(Update(), "Walk.update ");

    auto& started = Create<MoonWalk>("b");
    s_Actions["MoonWalk.enter"] = [] { throw std::runtime_error("enter"); };
    EXPECT_THROW(started.Start<MoonWalk>(), std::runtime_error);
    EXPECT_EQ(started.CurrentStateName(), "QL.Testing.MoonWalk");
}

TEST_F(FsmTest, ReleasesDataThatIsReplacedButNotWhatIsStoredAgain) {
    auto& fsm = Create<Idle>("a");
    fsm.SetData("x", VarInt32::Create(1));
    fsm.SetData("x", VarInt32::Create(2));
    // Stores the very object that is already there. Releasing the old value without comparing the
    // two would return it to the pool while it is still in use.
    fsm.SetData("x", Pooled<Variable>(fsm.GetData("x")));
    EXPECT_EQ(VarInt32::ValueOf(fsm.GetData<VarInt32>("x")), 2);
    // The variable holding 1 was released when it was replaced, so one remains.
    EXPECT_EQ(InUse<VarInt32>(), 1);
    EXPECT_RAISES(fsm.GetData<VarString>("x"), std::bad_cast);

    fsm.SetData("y", VarInt32::Create(3));
    EXPECT_TRUE(fsm.RemoveData("y"));
    EXPECT_FALSE(fsm.RemoveData("y") || fsm.GetData<VarInt32>("y"));
    manager.DestroyFsm(fsm);
    // Destroying the machine releases the data it still holds.
    EXPECT_EQ(InUse<VarInt32>(), 0);
}

TEST_F(FsmTest, MayBeDestroyedFromAnyOfItsOwnHooks) {
    // Destroyed while leaving, Idle isn't told to quit as well and Walk is never entered.
    // Destroyed while entering, Walk is already current and does quit.
    const std::pair<std::string, std::string> cases[] = {
        {"Idle.leave", "Idle.update Idle.leave Idle.destroy Walk.destroy "},
        {"Walk.enter", "Idle.update Idle.leave Walk.enter Walk.quit Idle.destroy Walk.destroy "},
    };
    for (const auto& [hook, trace] : cases) {
        auto& fsm = Create<Idle, Walk>("a");
        fsm.Start<Idle>();
        TakeTrace();
        s_Actions["Idle.update"] = [&] { Idle::ChangeState<Walk>(fsm); };
        s_Actions[hook] = [&] { EXPECT_TRUE(manager.DestroyFsm(fsm)); };
        // The destruction is already running at this point, so asking again returns false.
        s_Actions["Idle.destroy"] = [&] { EXPECT_FALSE(manager.DestroyFsm(fsm)); };
        EXPECT_EQ(Update(), trace);
        // The reference can still be read here, even though the machine has been destroyed.
        EXPECT_TRUE(fsm.IsDestroyed());
        EXPECT_EQ(Update(), "");
    }
}

TEST_F(FsmTest, TheWalkSkipsDestroyedMachinesAndLeavesNewOnesForTheNextFrame) {
    Create<Idle>("").Start<Idle>();
    auto& doomed = Create<Walk>("b");
    doomed.Start<Walk>();
    TakeTrace();
    s_Actions["Idle.update"] = [&] {
        // The name is free as soon as this returns, so a new machine can take it within the same
        // hook.
        manager.DestroyFsm(doomed);
        EXPECT_FALSE(manager.DestroyFsm(doomed));
        Create<MoonWalk>("b").Start<MoonWalk>();
    };
    // The new machine enters its state during the walk but gets its first update only in the next
    // one.
    EXPECT_EQ(Update(), "Idle.update Walk.quit Walk.destroy MoonWalk.init MoonWalk.enter ");
    EXPECT_EQ(Update(), "Idle.update MoonWalk.update ");
    FrameworkEntry::Shutdown();
    EXPECT_EQ(TakeTrace(), "Idle.quit Idle.destroy MoonWalk.quit MoonWalk.destroy ");
}

struct Splash : Noting<Procedure::IProcedureManager, Procedure::ProcedureBase> {};
struct Preload : Noting<Procedure::IProcedureManager, Procedure::ProcedureBase> {};

template <class Stage>
Procedure::Procedures Just() {
    Procedure::Procedures procedures;
    // Added by push_back because an initializer list would have to copy the unique pointer.
    procedures.push_back(std::make_unique<Stage>());
    return procedures;
}

TEST_F(FsmTest, TheProcedureModuleRunsItsMachineThroughTheFsmModule) {
    using namespace Procedure;
    auto& procedures =
        dynamic_cast<ProcedureManager&>(FrameworkEntry::GetModule<IProcedureManager>());
    EXPECT_FAILS(procedures.CurrentProcedure(), "You must initialize procedure first.");
    EXPECT_FAILS(procedures.RemoveData("x"), "You must initialize procedure first.");
    // Created before the procedures' machine, to show at the end which of the two is destroyed
    // first.
    Create<Idle>("older");

    procedures.Initialize(manager, Just<Splash>());
    procedures.SetData("SkipUpdate", VarBoolean::Create(true));
    procedures.StartProcedure<Splash>();
    EXPECT_FALSE(procedures.HasProcedure<Preload>());
    procedures.AddProcedures(Just<Preload>());
    s_Actions["Splash.update"] = [&] {
        // Only the end of a class name is given, and that is enough to find Preload.
        Splash::ChangeState(*manager.GetFsm<IProcedureManager>(), "load");
    };
    Update();
    EXPECT_EQ(Update(), "Preload.update ");
    EXPECT_EQ(procedures.CurrentProcedure(), procedures.GetProcedure<Preload>());
    EXPECT_EQ(procedures.CurrentProcedureTime(), 0.5F);

    s_Actions["Preload.quit"] = [&] {
        // The data is still there while the last procedure quits, so it must be released after
        // that hook.
        EXPECT_TRUE(procedures.GetData<VarBoolean>("SkipUpdate")->Value());
    };
    FrameworkEntry::Shutdown();
    // The procedure module has the lower priority and shuts down before the FSM module. Its
    // machine therefore goes first, and the older one follows without a quit, as it was never
    // started.
    EXPECT_EQ(TakeTrace(), "Preload.quit Splash.destroy Preload.destroy Idle.destroy ");
}

}  // namespace
}  // namespace QL::Testing
