/*
 * Tests callbacks that hold their target weakly, access to private members by name, line reading,
 * and shortcuts for scene objects. The small types at the top serve as targets: Adder is reached
 * through a shared_ptr or as a part of a component, and Safe lists its private members in Describe
 * so that they can be found by name.
 */
#include <glm/gtc/quaternion.hpp>

#include "base/callbacks.h"
#include "base/extensions/engine_object_extension.h"
#include "base/extensions/reflection.h"
#include "base/extensions/string_extension.h"
#include "base/extensions/weak_delegate_extensions.h"
#include "platform/runtime/type_builder.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;
using namespace WeakDelegateExtensions;

struct Adder {
    [[nodiscard]] int Add(int value) const { return value + 1; }
    void Count(int* calls) const { ++*calls; }
};

struct AdderComponent final : Component, Adder {};

class Safe {
public:
    static void Describe(TypeBuilder& type) {
        // A static member may name private members, so the list can be built here. ReadOnly shares
        // the getter of Doubled but has no setter, which makes writing to it an error.
        type.PrivateField("m_Code", &Safe::m_Code)
            .PrivateProperty("Doubled", &Safe::Doubled, &Safe::SetDoubled)
            .PrivateProperty("ReadOnly", &Safe::Doubled)
            .PrivateMethod("Open", &Safe::Open);
    }

private:
    [[nodiscard]] int Doubled() const { return m_Code * 2; }
    // Integer division: 10 stores 5, while an odd 7 would store 3 and read back as 6.
    void SetDoubled(int doubled) { m_Code = doubled / 2; }
    std::string Open(int code, const std::string& prize) {
        return code == m_Code ? prize : throw FrameworkException("wrong code");
    }

    int m_Code = 0;
};

struct DerivedSafe : Safe {};

TEST(WeakDelegate, NeitherKeepsItsTargetAliveNorOutlivesIt) {
    auto shared = std::make_shared<Adder>();
    auto& component = SceneObject::Create().AddComponent<AdderComponent>();
    const auto add = AsWeak(FrameworkFunc<int, std::int64_t>(Bind<&Adder::Add>(shared)));
    const auto count = AsWeak(FrameworkAction<int*>(Bind<&Adder::Count>(&component)));
    int calls = 0;
    count(&calls);
    EXPECT_EQ(add(1), 2);

    // Drops the last strong reference. Had the weak callback kept one, add(1) would still return 2
    // below.
    shared.reset();
    component.Destroy();
    StepFrames();
    // With its target gone an action does nothing, so calls stays 1. A function would have to
    // return a value, so it throws instead.
    count(&calls);
    EXPECT_EQ(calls, 1);
    EXPECT_FAILS(add(1),
                 "You are trying to invoke a weak reference delegate(QL.Testing.Adder.Add), and "
                 "the target object has been destroyed.");
}

TEST(WeakDelegate, LeavesOtherCallbacksAsTheyAre) {
    const FrameworkAction<> closure = [captured = 1] {};
    // A plain function pointer of the right signature. It is compared but not called, as a call
    // would end the process.
    const FrameworkAction<> function = std::terminate;
    for (const auto& callback : {closure, function, FrameworkAction<>()}) {
        EXPECT_EQ(AsWeak(callback), callback);
        EXPECT_EQ(IsClosure(callback), callback == closure);
        EXPECT_FALSE(IsCanWeaken(callback));
    }
    // A plain local is held neither by a shared_ptr nor by the engine, so a weak callback could
    // not learn of its end, and AsWeak refuses it.
    Adder untracked;
    EXPECT_RAISES(AsWeak(FrameworkAction<int*>(Bind<&Adder::Count>(&untracked))),
                  std::invalid_argument);
}

TEST(Reflection, ReachesTheListedMembersOfTheObjectsOwnClass) {
    using namespace Reflection;
    Safe safe;
    SetPrivateField(safe, "m_Code", 4);
    EXPECT_EQ(GetPrivateProperty<int>(safe, "Doubled"), 8);
    SetPrivateProperty(safe, "Doubled", 10);
    EXPECT_EQ(GetPrivateField<int>(safe, "m_Code"), 5);
    EXPECT_EQ(CallPrivateMethod<std::string>(safe, "Open", 5, std::string("gold")), "gold");
    EXPECT_FAILS(CallPrivateMethod(safe, "Open", 6, std::string()), "wrong code");

    // A name that is unknown or of the other kind is ignored on a write or call and gives a
    // default value on a read: m_Code is 5 here, yet read as a property it gives 0.
    SetPrivateField(safe, "Doubled", 0);
    CallPrivateMethod(safe, "Missing");
    EXPECT_EQ(GetPrivateProperty<int>(safe, "m_Code"), 0);
    DerivedSafe derived;
    // The value is stored through the base, but the lookup through DerivedSafe does not find it
    // and gives 0 rather than 3. Safe has no virtual functions, so the static type of the argument
    // decides.
    SetPrivateField(static_cast<Safe&>(derived), "m_Code", 3);
    EXPECT_EQ(GetPrivateField<int>(derived, "m_Code"), 0);

    EXPECT_RAISES(GetPrivateField<float>(safe, "m_Code"), std::bad_cast);
    EXPECT_THROW(SetPrivateProperty(safe, "ReadOnly", 1), std::invalid_argument);
    EXPECT_THROW(CallPrivateMethod(safe, "Open", 5), std::invalid_argument);
}

TEST(StringExtension, ReadsLinesAndSkipsEmptyOnes) {
    // The columns are text, start, expected line and position afterwards. In the first text \r\n
    // is one break, so reading a ends at 3; from 3 the empty line is skipped and b ends at 6, the
    // length. A start of -1 yields nothing and stays as it is.
    const std::tuple<std::string_view, int, std::optional<std::string_view>, int> cases[] = {
        {"a\r\n\r\nb", 0, "a", 3},     {"a\r\n\r\nb", 3, "b", 6}, {"a\n\rb", 0, "a", 2},
        {"a\n\n", 2, std::nullopt, 3}, {"a", 1, std::nullopt, 1}, {"a", -1, std::nullopt, -1}};
    // Binds copies, because ReadLine moves position and the table is const.
    for (auto [text, position, line, positionAfter] : cases) {
        EXPECT_EQ(StringExtension::ReadLine(text, position), line);
        EXPECT_EQ(position, positionAfter);
    }
}

TEST(EngineObjectExtension, WorksOnObjectsAndTheirTrees) {
    using namespace EngineObjectExtension;
    SceneObject& parent = SceneObject::Create();
    SceneObject& child = SceneObject::CreateTemplate();
    EXPECT_FALSE(InScene(child));
    // Inactive, so that the layer check below also shows the recursion reaching inactive children.
    child.SetActive(false);
    child.SetParent(&parent);
    EXPECT_TRUE(InScene(child));
    SetLayerRecursively(parent, 5);
    EXPECT_EQ(child.Layer(), 5);

    const Component* added = GetOrAddComponent(parent, TypeOf<AdderComponent>());
    EXPECT_EQ(&GetOrAddComponent<AdderComponent>(parent), added);

    Transform& transform = child.GetTransform();
    SetPositionX(parent.GetTransform(), 10);
    // Sets the world position: under a parent at 10, world x 3 is local 3 - 10 = -7.
    SetPositionX(transform, 3);
    AddLocalPositionZ(transform, 2);
    AddLocalScaleY(transform, 1);
    EXPECT_EQ(transform.LocalPosition(), Vector3(-7, 0, 2));
    EXPECT_EQ(transform.LocalScale(), Vector3(1, 2, 1));
    // The flat vector holds x and z, and 9 goes in as the height: (3, 0, 2) becomes (3, 2), then
    // (3, 9, 2).
    EXPECT_EQ(ToVector3(ToVector2(transform.Position()), 9), Vector3(3, 9, 2));

    LookAt2D(transform, {-5, 2});
    // The target is the object's own place and gives no direction, so the turn towards negative x
    // from the call before must remain.
    LookAt2D(transform, {3, 2});
    EXPECT_NEAR(glm::distance(transform.Rotation() * Vector3(0, 0, 1), Vector3(-1, 0, 0)), 0, 1e-5);
}

}  // namespace
}  // namespace QL::Testing
