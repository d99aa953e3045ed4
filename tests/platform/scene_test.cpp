/*
 * Tests the life of scene objects: the frame loop and its hooks, destruction, transforms, loading
 * scenes and instantiating templates. Probe components write each hook they receive into one
 * shared trace, and most tests compare that trace with the exact expected order. A probe can also
 * run a callback inside a hook, which lets a test destroy, create, throw or quit at that very
 * moment. Taking the trace empties it, so each comparison covers only what happened since the last
 * one.
 */
#include <glm/gtc/quaternion.hpp>

#include "platform/async/thread_pool.h"
#include "platform/runtime/json.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/durable_state.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/transform.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;

Trace s_Trace;

// Returns the trace and leaves an empty one behind. Tests also call it without using the result,
// to drop the hooks of their preparation.
Trace TakeTrace() {
    return std::exchange(s_Trace, {});
}

// Component that records its hooks as "name hook". The described fields can be set by a scene and
// are copied by Instantiate; the callbacks in `on` are not described.
class Probe : public Component {
public:
    static void Describe(TypeBuilder& type) {
        type.Field("speed", &Probe::speed).Field("peer", &Probe::peer).Field("path", &Probe::path);
    }

    // Notes each resumption, so the trace shows where in the frame a waiting routine goes on and
    // whether it got that far before being cancelled.
    Task<> Wait() {
        co_await EndOfFrame();
        Note("end of frame awaited");
        co_await NextFrame();
        Note("next frame awaited");
    }

    float speed = 1;
    Handle<Probe> peer;
    std::vector<Handle<SceneObject>> path;
    std::map<std::string, std::function<void()>> on;

private:
    void Note(const std::string& hook) {
        // The entry is written before the callback runs, so whatever the callback causes stands
        // after it in the trace, even if the callback throws.
        s_Trace.push_back(Name() + " " + hook);
        // Looks first, because the index operator alone would insert an empty function for an
        // unknown hook, and calling that throws.
        if (on.contains(hook)) {
            on[hook]();
        }
    }

    void OnCreate() override { Note("create"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnEndOfFrame() override { Note("end"); }
    void OnFocus(bool hasFocus) override { Note(hasFocus ? "focus" : "blur"); }
    void OnLowMemory() override { Note("low memory"); }
    void OnQuit() override { Note("quit"); }
    void OnDestroy() override { Note("destroy"); }
};

// Adds nothing of its own and inherits Describe, so it shows that fields of a base type load and
// copy through a derived one, and that a lookup for Probe finds it.
class DerivedProbe final : public Probe {};

QL_REGISTER_TYPE(Probe);
QL_REGISTER_TYPE(DerivedProbe);

// Sets the parent before it adds the component, because adding it to an active object runs the
// create hook at once. A null parent leaves the object at the root.
Probe& NewProbe(std::string name, SceneObject* parent = nullptr) {
    SceneObject& object = SceneObject::Create(std::move(name));
    object.SetParent(parent);
    return object.AddComponent<Probe>();
}

// Object "a" refers to "c", which stands later in the text, and to its own child by the path
// "a/b". References can therefore be resolved only once all objects exist. "peer" names an object
// but fills a handle to its component.
constexpr const char* TwoProbes = R"({"objects": [
    {"name": "a", "layer": 5, "transform": {"position": {"x": 1, "y": 2, "z": 3}},
     "components": [{"type": "QL.Testing.DerivedProbe",
                     "fields": {"speed": 2.5, "peer": "a/b", "path": ["c", "a/b"]}}],
     "children": [{"name": "b", "components": [{"type": "QL.Testing.Probe"}]}]},
    {"name": "c", "active": false, "components": [{"type": "QL.Testing.Probe"}]}]})";

TEST(FrameLoop, RunsHooksPhaseByPhaseAndSurvivesTheirFailures) {
    Probe& a = NewProbe("a");
    NewProbe("b");
    a.on["start"] = [&] { a.Wait().Forget(); };
    // The exception must end only this one hook: the update of b and the end of the frame still
    // follow, and the error is reported once.
    a.on["update"] = [] { throw std::runtime_error("boom"); };
    StepFrames();
    // Each phase runs for all objects before the next begins, and routines waiting for the end of
    // the frame resume after the last end hook.
    EXPECT_THAT(TakeTrace(), ElementsAre("a create", "b create", "a start", "b start", "a update",
                                         "b update", "a end", "b end", "a end of frame awaited"));
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("boom")));

    // A disabled component gets no update or end hook, but focus and memory notices still reach it
    // and its routine goes on. That routine resumes before the updates of the frame.
    a.SetEnabled(false);
    FrameLoop::NotifyFocus(false);
    FrameLoop::NotifyLowMemory();
    StepFrames();
    EXPECT_THAT(TakeTrace(), ElementsAre("a blur", "b blur", "a low memory", "b low memory",
                                         "a next frame awaited", "b update", "b end"));
}

TEST(FrameLoop, ScalesGameTimeButNotRealTime) {
    Time::SetTimeScale(2);
    // The frame lasts 0.5 seconds, so scale 2 gives a game time of 1. The negative scale below
    // counts as 0 and leaves the unscaled time at 0.5.
    StepFrames(1, 0.5F);
    EXPECT_EQ(Time::DeltaTime(), 1);
    Time::SetTimeScale(-1);
    StepFrames(1, 0.5F);
    EXPECT_EQ(Time::DeltaTime(), 0);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.5F);
}

TEST(FrameLoop, QuitsAfterTheFrameAndBeforeAnyDestruction) {
    Probe& a = NewProbe("a");
    // Being kept across scenes does not spare b from destruction when the application quits.
    NewProbe("b").Owner().KeepAcrossScenes();
    Application::Quitting().Add([] { s_Trace.emplace_back("quitting"); });
    StepFrames();
    TakeTrace();

    std::atomic<bool> hasWorked = false;
    // Makes an object and starts work while everything is being torn down. The new object must be
    // destroyed too, and the flag shows that the work had finished by the time it is read.
    a.on["destroy"] = [&] {
        NewProbe("late");
        ThreadPool::Run([&] { hasWorked = !Noise(1 << 20).empty(); }).Forget();
    };
    // Quits in the middle of a frame. The trace shows b finishing that frame, then the quit hooks,
    // and only then the destruction. Although a was marked for destruction before, it still
    // receives quit, but no end hook.
    a.on["update"] = [&] {
        a.Owner().Destroy();
        Application::Quit();
    };
    EXPECT_FALSE(FrameLoop::Step(1));
    // A step after quitting returns false again and adds nothing to the trace.
    EXPECT_FALSE(FrameLoop::Step(1));
    EXPECT_THAT(TakeTrace(),
                ElementsAre("a update", "b update", "b end", "a quit", "b quit", "quitting",
                            "a destroy", "late create", "b destroy", "late destroy"));
    EXPECT_TRUE(hasWorked);
}

TEST(FrameLoop, WritesDurableStateOnceAtTheEndOfTheFrameThatChangedIt) {
    int failuresLeft = 0;
    // Stands in for a real write: fails as often as the counter says, then leaves "written" in the
    // trace. The counter is captured by reference so that the test can set it later.
    DurableState state("notes", [&] {
        if (failuresLeft > 0) {
            --failuresLeft;
            throw std::runtime_error("the disk is full");
        }
        s_Trace.emplace_back("written");
    });
    Probe& a = NewProbe("a");
    a.on["start"] = [&] { a.Wait().Forget(); };
    a.on["update"] = [&] {
        state.MarkChanged();
        state.MarkChanged();
    };
    // A third change in the same frame, made after the end hooks. It still belongs to the one
    // write of that frame.
    a.on["end of frame awaited"] = [&] { state.MarkChanged(); };
    StepFrames();
    EXPECT_THAT(TakeTrace(), ElementsAre("a create", "a start", "a update", "a end",
                                         "a end of frame awaited", "written"));

    a.on.clear();
    StepFrames(2);
    EXPECT_THAT(TakeTrace(),
                ElementsAre("a next frame awaited", "a update", "a end", "a update", "a end"));

    // Between frames, as an answer that arrives while the host idles.
    a.SetEnabled(false);
    state.MarkChanged();
    EXPECT_THAT(TakeTrace(), IsEmpty());
    StepFrames();
    EXPECT_THAT(TakeTrace(), ElementsAre("written"));

    // A failed write is tried again at later frames, a little less often each time, and warned
    // of once.
    failuresLeft = 3;
    state.MarkChanged();
    StepFrames(7);
    EXPECT_THAT(TakeTrace(), IsEmpty());
    EXPECT_TRUE(state.IsPending());
    StepFrames();
    EXPECT_THAT(TakeTrace(), ElementsAre("written"));
    EXPECT_THAT(TakeLog(Console::Severity::Warning),
                ElementsAre("The notes can not be saved: the disk is full"));
    EXPECT_THAT(TakeLog(Console::Severity::Log), ElementsAre("The notes are saved again."));
    EXPECT_FALSE(state.IsPending());
}

TEST(SceneObject, IsDestroyedWithItsTreeAndRoutinesAtTheEndOfTheFrame) {
    const Handle parent = &NewProbe("parent");
    const Handle child = &NewProbe("child", &parent->Owner());
    const Handle single = &NewProbe("single");
    const Handle singleOwner = &single->Owner();
    StepFrames();
    TakeTrace();

    // Waits for the end of the frame in which its object dies. It still gets that first
    // resumption, then is cancelled before the next frame.
    const Task<> routine = child->Wait();
    // Tries to escape by leaving the dying parent, and gives that parent a new child. Neither
    // helps: the child is destroyed anyway, and the late object goes in the same frame, before the
    // next tree.
    child->on["destroy"] = [&] {
        child->Owner().SetParent(nullptr);
        NewProbe("late", &parent->Owner());
    };

    parent->Owner().Destroy();
    // Destroys the component only. Its object lives on and afterwards finds no Probe on itself.
    single->Destroy();
    // Until the end of the frame, handles to what is marked for destruction still count as valid.
    EXPECT_TRUE(parent && child && single);

    StepFrames();
    EXPECT_THAT(TakeTrace(),
                ElementsAre("child end of frame awaited", "parent destroy", "child destroy",
                            "late create", "late destroy", "single destroy"));
    EXPECT_FALSE(parent || child || single);
    EXPECT_TRUE(routine.IsCanceled());
    EXPECT_EQ(singleOwner->GetComponent<Probe>(), nullptr);
    EXPECT_RAISES(parent->Name(), std::logic_error);
    // A dead handle must not equal one to a newer object, even if that object happens to get the
    // same memory.
    EXPECT_NE(parent, Handle(&NewProbe("another")));
}

TEST(Transform, KeepsItsPlaceInTheWorldUnderANewParent) {
    SceneObject& parent = SceneObject::Create();
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0F), Vector3(0, 1, 0)));
    parent.GetTransform().SetLocalScale(Vector3(2));
    SceneObject& child = SceneObject::Create();
    child.GetTransform().SetPosition({14, 0, 0});

    child.SetParent(&parent);
    const Transform& transform = child.GetTransform();
    // The child is 4 along x from the parent. Undoing the quarter turn about y makes that (0, 0,
    // 4), and undoing the scale of 2 makes it (0, 0, 2). The local scale becomes 0.5 for the same
    // reason, so the size in the world stays 1.
    EXPECT_NEAR(glm::distance(transform.LocalPosition(), Vector3(0, 0, 2)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(transform.Position(), Vector3(14, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(transform.Rotation().w, 1, 1e-5);
    EXPECT_EQ(transform.LocalScale(), Vector3(0.5F));
    // The child is already below the parent, so this would close a circle.
    EXPECT_THROW(parent.SetParent(&child), std::invalid_argument);
}

TEST(SceneLoader, SetsFieldsAndReferencesAndWakesOnlyActiveObjects) {
    LoadLaunchScene("Launch", TwoProbes);
    // The inactive c has no create entry yet. Activating it further down runs that hook
    // immediately, without a frame in between.
    EXPECT_THAT(TakeTrace(), ElementsAre("a create", "b create"));

    SceneObject* a = SceneObject::Find("a");
    const auto* probe = a->GetComponent<Probe>();
    EXPECT_EQ(a->GetScene().name, "Launch");
    EXPECT_EQ(a->Layer(), 5);
    EXPECT_EQ(a->FindChild("b")->GetTransform().Position(), Vector3(1, 2, 3));
    EXPECT_EQ(probe->speed, 2.5F);
    EXPECT_EQ(probe->peer.Get(), SceneObject::Find("a/b")->GetComponent(TypeOf<Probe>()));

    probe->path.at(0)->SetActive(true);
    EXPECT_THAT(TakeTrace(), ElementsAre("c create"));
}

TEST(SceneLoader, NamesWhatIsWrongAndRunsNoHook) {
    // Each pair holds one faulty member and the message it must cause. In the "path" case "x"
    // exists and "y" does not, so the message names index 1.
    const std::pair<std::string, std::string> cases[] = {
        {R"("components": [{"type": "Nope"}])", "'Nope' is not a component type."},
        {R"("components": [{"type": "QL.VarBoolean"}])",
         "'QL.VarBoolean' is not a component type."},
        {R"("components": [{"type": "QL.Testing.Probe", "fields": {"sped": 1}}])",
         "QL.Testing.Probe: Field 'sped' is unknown."},
        {R"("components": [{"type": "QL.Testing.Probe", "fields": {"path": ["x", "y"]}}])",
         "QL.Testing.Probe: Field 'path.1' refers to no 'QL.Platform.SceneObject'."},
        {R"("transform": {"scale": {"x": "big"}})",
         "QL.Platform.Transform: Field 'scale.x' must be a number."},
        {R"("children": 3)", "children: The value must be an array."},
        {R"("colour": 3)", "Key 'colour' is unknown."},
    };
    for (const auto& [member, message] : cases) {
        // The faulty member goes into the child z, while its parent x carries a valid probe. If
        // the loader ran hooks before it had checked everything, that probe would leave a create
        // entry.
        const std::string scene = R"({"objects": [{"name": "x", "components": [
            {"type": "QL.Testing.Probe"}], "children": [{"name": "z", )" +
                                  member + "}]}]}";
        EXPECT_EQ(FailureOf<JsonError>([&] { LoadLaunchScene("Launch", scene); }),
                  "Object 'x/z': " + message);
    }
    StepFrames();
    EXPECT_THAT(TakeTrace(), IsEmpty());
    EXPECT_EQ(SceneObject::Find("x"), nullptr);
}

TEST(SceneLoader, ReloadingReplacesAllButTheKeptObjects) {
    LoadLaunchScene("Launch", TwoProbes);
    const Handle old = SceneObject::Find("a");
    const Handle kept = &SceneObject::Create("kept");
    kept->KeepAcrossScenes();
    // Lets the start hooks pass, so the trace after the reload shows only one ordinary frame and
    // the exchange.
    StepFrames();
    TakeTrace();

    // Takes effect at the end of the next frame: the old objects still update, then they are
    // destroyed, and only after that are the new ones created.
    ReloadLaunchScene();
    StepFrames();
    EXPECT_THAT(TakeTrace(), ElementsAre("a update", "b update", "a end", "b end", "a destroy",
                                         "b destroy", "a create", "b create"));
    EXPECT_FALSE(old);
    EXPECT_EQ(SceneObject::Find("kept"), kept.Get());
}

TEST(Instantiate, CopiesFieldsAndRedirectsReferencesIntoTheTree) {
    SceneObject& outside = SceneObject::Create("outside");
    // Objects made as templates run no hooks, as the empty trace below confirms, but their copies
    // are live and do.
    SceneObject& original = SceneObject::CreateTemplate("root");
    SceneObject& child = SceneObject::CreateTemplate("child");
    child.SetParent(&original);
    auto& probe = original.AddComponent<DerivedProbe>();
    probe.speed = 0.1F;
    probe.peer = &child.AddComponent<Probe>();
    // One reference of each kind: outside the tree, which the copy keeps; inside it, which must
    // point to the copied child; and null, which stays null.
    probe.path = {&outside, &child, nullptr};
    EXPECT_THAT(TakeTrace(), IsEmpty());

    // Passing a component copies the whole tree of its object and returns the matching component
    // of the copy, with its derived type.
    const auto& copy = dynamic_cast<DerivedProbe&>(Instantiate(probe));
    EXPECT_THAT(TakeTrace(), ElementsAre("root create", "child create"));
    EXPECT_EQ(copy.speed, 0.1F);
    EXPECT_EQ(&copy.peer->Owner(), &copy.Owner().Child(0));
    EXPECT_THAT(copy.path, ElementsAre(Handle(&outside), Handle(&copy.Owner().Child(0)), nullptr));
}

}  // namespace
}  // namespace QL::Testing
