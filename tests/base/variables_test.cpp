/*
 * Checks the pooled variables that wrap a typed value: how they are cleared on release, which
 * untyped values they accept, how they hold handles to engine objects and how they print. Most
 * cases go through the common Variable base, where a value travels as std::any and a wrong type
 * must be refused at run time.
 */
#include "base/variables.h"

#include "platform/render/camera.h"
#include "platform/scene/audio_clip.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;

TEST(Variable, IsClearedWhileItWaitsInThePool) {
    // The owning temporary ends with this statement and returns the variable to the pool. The raw
    // pointer then watches the object while it waits there.
    const VarString* text = VarString::Create("abc").get();
    EXPECT_EQ(text->Value(), std::nullopt);
    const auto again = VarString::Create("def");
    // The pool hands out the same object again, so the old pointer now reads the new value.
    EXPECT_EQ(VarString::ValueOf(text), "def");
    EXPECT_RAISES(VarBoolean::ValueOf(nullptr), std::invalid_argument);
    const VarVector3* vector = VarVector3::Create({1, 2, 3}).get();
    EXPECT_EQ(vector->Value(), Vector3(0));
}

TEST(Variable, TakesOnlyUntypedValuesOfItsOwnType) {
    const Pooled<Variable> number = VarInt32::Create(1);
    number->SetValue(std::int32_t{2});
    // The type must match exactly: a 64-bit integer is refused even though 3 would fit.
    EXPECT_THROW(number->SetValue(std::int64_t{3}), std::bad_cast);
    EXPECT_THROW(number->SetValue({}), std::bad_cast);
    EXPECT_EQ(std::any_cast<std::int32_t>(number->GetValue()), 2);

    const Pooled<Variable> text = VarString::Create("abc");
    EXPECT_EQ(text->Type(), TypeOf<std::string>());
    EXPECT_EQ(std::any_cast<std::string>(text->GetValue()), "abc");
    // An empty value is accepted here but refused by the integer above, because a string variable
    // can hold null.
    text->SetValue({});
    EXPECT_FALSE(text->GetValue().has_value());

    const Pooled<Variable> object = VarEngineObject::Create(nullptr);
    // The value arrives as a handle to SceneObject and is taken by a variable for Object, whose
    // reported type stays Object.
    object->SetValue(VarSceneObject::Create(&SceneObject::Create())->GetValue());
    EXPECT_TRUE(object->GetValue().has_value());
    EXPECT_EQ(object->Type(), TypeOf<Object>());

    const auto anything = ReferencePool::Acquire<VarObject>();
    anything->SetValue(std::string("abc"));
    EXPECT_EQ(anything->Type(), TypeOf<std::any>());
    EXPECT_EQ(anything->ToString(), "abc");
}

// A class that only a game module knows, and that nothing else here ever names.
class Prop final : public Object {
public:
    Prop() : Object("Crate") {}
};

TEST(Variable, TakesAHandleOfAnyClassOfItsKind) {
    Prop prop;
    AudioClip clip("Click", 1, 8000, {0});
    RenderTexture target("Target");
    Camera& camera = SceneObject::Create().AddComponent<Camera>();

    const Pooled<Variable> object = VarEngineObject::Create(nullptr);
    for (const std::any& handle : {std::any(Handle(&prop)), std::any(Handle(&clip)),
                                   std::any(Handle(&camera)), std::any(Handle(&target))}) {
        object->SetValue(handle);
        // Whatever class came in, the value comes out as Handle<Object>. The untyped forms are
        // compared to show that it still means the same object.
        EXPECT_EQ(std::any_cast<Handle<Object>>(object->GetValue()).Untyped(),
                  UntypedHandleOf(handle)->Untyped());
    }
    EXPECT_EQ(object->ToString(), "Target (QL.Platform.RenderTexture)");

    const Pooled<Variable> texture = VarTexture::Create(nullptr);
    texture->SetValue(Handle(&target));
    EXPECT_EQ(std::any_cast<Handle<Texture>>(texture->GetValue()).Get(), &target);
    EXPECT_THROW(texture->SetValue(Handle(&prop)), std::bad_cast);
    // A raw pointer isn't a handle, so it is refused even though it points to a texture. Neither
    // failed call may disturb the stored value.
    EXPECT_THROW(texture->SetValue(&target), std::bad_cast);
    EXPECT_EQ(std::any_cast<Handle<Texture>>(texture->GetValue()).Get(), &target);

    // A handle whose object is gone keeps its identity, and nothing is left to check.
    auto gone = std::make_unique<Prop>();
    // The handle has to be made while the object is alive. After the reset it can still be stored,
    // but the variable then reports no value.
    const Handle<Prop> goneHandle(gone.get());
    gone.reset();
    object->SetValue(goneHandle);
    EXPECT_FALSE(object->GetValue().has_value());
}

TEST(Variable, HasATextForm) {
    using namespace std::chrono;
    SceneObject& object = SceneObject::Create("Hero");
    const auto hero = VarSceneObject::Create(&object);
    // A decimal is built from its digits, a scale and a sign: 5 with scale 2 and a minus gives
    // -0.05. Three full 32-bit words give 2^96 - 1. A byte prints as a number, so 65 isn't "A".
    const std::pair<Pooled<Variable>, std::string_view> cases[] = {
        {VarString::Create(std::nullopt), "<Null>"},
        {VarTexture::Create(nullptr), "<Null>"},
        {ReferencePool::Acquire<VarObject>(), "<Null>"},
        {VarInt32::Create(0), "0"},
        {VarByte::Create(65), "65"},
        {VarCharArray::Create(u"确定"), "确定"},
        {VarDecimal::Create({{5}, 2, true}), "-0.05"},
        {VarDecimal::Create({{~0U, ~0U, ~0U}}), "79228162514264337593543950335"},
        {VarDateTime::Create(sys_days(2026y / 1 / 31) + 8h + 5min + 9s), "2026-01-31 08:05:09"},
        {VarQuaternion::Create(NoRotation), "(0, 0, 0, 1)"},
        {VarEngineObject::Create(&object), "Hero (QL.Platform.SceneObject)"},
    };
    for (const auto& [variable, text] : cases) {
        EXPECT_EQ(variable->ToString(), text);
    }
    object.Destroy();
    StepFrames();
    // The variable was never reset, but once its object is destroyed it prints like one that holds
    // null.
    EXPECT_EQ(hero->ToString(), "<Null>");
}

}  // namespace
}  // namespace QL::Testing
