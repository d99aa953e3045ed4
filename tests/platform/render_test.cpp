/*
 * Drives volumes, renderer features and the whole pipeline with small test types, then compares
 * blended values or the text of the recorded commands. Haze supplies parameters to blend, and
 * MarkPass writes the blended density into its commands, which ties the volume stack to the
 * rendering. Both Haze and MarkFeature are registered so that JSON can name them. A feature has to
 * load its fields before it creates its pass, because the pass takes its mark and event from them.
 */
#include <nlohmann/json.hpp>

#include "base/extensions/reflection.h"
#include "platform/render/material.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/renderer.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;

// Volume component with a parameter of each kind the tests need: a clamped float, an int that
// switches, a colour that blends, and a plain string that only loading touches. Fields left out of
// Describe could not be set by name from JSON.
class Haze : public VolumeComponent {
public:
    static void Describe(TypeBuilder& type) {
        type.Field("density", &Haze::density)
            .Field("steps", &Haze::steps)
            .Field("tint", &Haze::tint)
            .Field("label", &Haze::label);
    }

    // Value 1 in the range 0 to 100. The default of 1 is what a stack shows when no volume
    // contributes, and the value the blending examples start from.
    ClampedParameter<float> density{1, 0, 100};
    VolumeParameter<int> steps{2};
    VolumeParameter<Color> tint{{1, 1, 1, 1}, true};
    std::string label = "plain";
};

/// Records its hooks as commands, so that their order shows in the executed list.
class MarkPass : public ScriptableRenderPass {
public:
    explicit MarkPass(std::string mark) : m_Mark(std::move(mark)) {}

    void OnCameraSetup(CommandBuffer& cmd, const RenderingData& /*renderingData*/) override {
        // The width of 0 is deliberate input: the expected lines show the texture recorded as 1x4.
        // Nothing in this pass releases the texture, which leaves that to the renderer.
        cmd.GetTemporaryRT(PropertyToId(m_Mark), {.width = 0, .height = 4});
    }
    void Execute(ScriptableRenderContext& context, const RenderingData& renderingData) override {
        CommandBuffer cmd(m_Mark);
        // Reads the stack that the renderer hands over, not a profile, so without volumes the
        // recorded density is the default 1.
        const Haze* haze = renderingData.volumeStack->GetComponent<Haze>();
        cmd.SetGlobalFloat(PropertyToId("_Density"), haze->density.Value());
        // The buffer carries the mark as its name, which is why its lines start with "_Early:"
        // while those of the setup hook start with "Setup:".
        context.ExecuteCommandBuffer(cmd);
    }

private:
    std::string m_Mark;
};

// Feature that owns one MarkPass and enqueues it by reference, so it must stay alive while the
// renderer uses the pass.
class MarkFeature : public ScriptableRendererFeature {
public:
    static void Describe(TypeBuilder& type) {
        type.Field("mark", &MarkFeature::mark)
            .Field("event", &MarkFeature::event)
            .Field("material", &MarkFeature::material);
    }

    void Create() override {
        // Copies mark and event into the pass, so a later change to either field has no effect
        // until Create runs again. AddRenderPasses dereferences the pass and therefore needs this
        // call first.
        pass = std::make_unique<MarkPass>(mark);
        pass->renderPassEvent = event;
    }
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& /*data*/) override {
        renderer.EnqueuePass(*pass);
    }

    std::string mark;
    RenderPassEvent event = RenderPassEvent::BeforeRendering;
    Handle<Material> material;
    std::unique_ptr<MarkPass> pass;
};

}  // namespace
}  // namespace QL::Testing

// The registered names use dots for the namespaces, as in "QL.Testing.Haze", and the JSON below
// has to spell them that way.
QL_REGISTER_TYPE(QL::Testing::Haze);
QL_REGISTER_TYPE(QL::Testing::MarkFeature);

namespace QL::Testing {
namespace {

// Sets value and override state of the density separately, so a test can hold a value that is
// present but not overridden. The caller owns the profile.
std::unique_ptr<VolumeProfile> MakeProfile(float density, bool overridden) {
    auto profile = std::make_unique<VolumeProfile>();
    Haze& haze = profile->Add<Haze>();
    haze.density.value = density;
    haze.density.overrideState = overridden;
    return profile;
}

// Adds a volume on a new object. It receives the address of the caller's profile, so the profile
// has to outlive every stack update that may read it.
Volume& AddVolume(VolumeProfile& profile, Vector3 position = {}) {
    SceneObject& object = SceneObject::Create();
    object.GetTransform().SetPosition(position);
    auto& volume = object.AddComponent<Volume>();
    volume.sharedProfile = &profile;
    return volume;
}

TEST(VolumeStack, OnlyOverriddenParametersBlendInByPriorityAndWeight) {
    VolumeStack stack;
    const Haze& haze = *stack.GetComponent<Haze>();
    stack.Update({});
    EXPECT_EQ(haze.density.Value(), 1);
    EXPECT_FALSE(haze.density.overrideState);

    // The value 50 is not marked as overridden, so the density stays at its default 1.
    const auto ignored = MakeProfile(50, false);
    AddVolume(*ignored);
    stack.Update({});
    EXPECT_EQ(haze.density.Value(), 1);

    // Made first but of higher priority: it blends last, at half weight.
    const auto upper = MakeProfile(20, true);
    Volume& high = AddVolume(*upper);
    high.priority = 1;
    high.weight = 0.5F;
    const auto lower = MakeProfile(10, true);
    AddVolume(*lower);
    // The lower volume takes the density from 1 to 10 at full weight, then the upper one goes
    // halfway from 10 to 20, which gives 15. In order of creation the result would be 10 instead.
    stack.Update({});
    EXPECT_FLOAT_EQ(haze.density.Value(), 15);
    EXPECT_TRUE(haze.density.overrideState);

    // With the upper volume off the result falls back to exactly 10, so an update does not build
    // on the 15 left by the one before.
    high.SetEnabled(false);
    stack.Update({});
    EXPECT_FLOAT_EQ(haze.density.Value(), 10);
}

TEST(VolumeStack, ALocalVolumeFadesOverItsBlendDistance) {
    const auto profile = MakeProfile(9, true);
    profile->Get<Haze>()->steps = VolumeParameter<int>(7, true);
    profile->Get<Haze>()->tint = VolumeParameter<Color>({0, 0, 0, 0}, true);
    Volume& local = AddVolume(*profile, {10, 0, 0});
    local.isGlobal = false;
    local.radius = 1;
    // The volume has full effect up to distance 1 from x = 10 and none from distance 3 on. At x =
    // 12 the distance is 2, one past the radius, so the weight is 1/2: density 1 + (9 - 1) / 2 = 5
    // and tint 0.5. The int does not blend and is already 7 there. The last two cases lie at
    // distance 4 on either side and show the defaults.
    local.blendDistance = 2;

    VolumeStack stack;
    const Haze& haze = *stack.GetComponent<Haze>();
    const struct {
        float x;
        float density;
        int steps;
        float tint;
    } cases[] = {{10.5F, 9, 7, 0}, {12, 5, 7, 0.5F}, {14, 1, 2, 1}, {6, 1, 2, 1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.x);
        stack.Update({each.x, 0, 0});
        EXPECT_FLOAT_EQ(haze.density.Value(), each.density);
        EXPECT_EQ(haze.steps.Value(), each.steps);
        EXPECT_FLOAT_EQ(haze.tint.Value().r, each.tint);
    }

    // Destruction takes effect at the end of a frame, so a frame has to pass before the update
    // that must no longer see the volume.
    local.Owner().Destroy();
    StepFrames();
    stack.Update({10, 0, 0});
    EXPECT_EQ(haze.steps.Value(), 2);
}

TEST(VolumeStack, ClampedParametersReadWithinTheirRange) {
    VolumeProfile profile;
    profile.LoadComponents(ParseJson(R"([{"type": "QL.Testing.Haze",
        "density": {"value": 500, "overrideState": true}, "label": "read"}])"));
    EXPECT_EQ(profile.Get<Haze>()->label, "read");
    AddVolume(profile);
    VolumeStack stack;
    stack.Update({});
    EXPECT_EQ(stack.GetComponent<Haze>()->density.Value(), 100);

    // The second entry names a registered type that is no volume component. The load throws, and
    // the profile still ends up with exactly one component.
    EXPECT_THROW(profile.LoadComponents(ParseJson(R"([{"type": "QL.Testing.Haze"},
        {"type": "QL.Testing.MarkFeature"}])")),
                 JsonError);
    EXPECT_EQ(profile.Components().size(), 1U);
}

TEST(ScriptableRenderer, RunsPassesByEventAndFreesWhatTheyLeaveBehind) {
    Material material("Mat");
    ScriptableRenderer renderer;
    // Turns a reference in the JSON into an object, here only the name "Mat". The material is
    // declared before the renderer and so outlives the features that refer to it.
    const JsonOptions options{
        .readReference = [&](const Json& json, const Type& /*type*/) -> Tracked* {
            return json == "Mat" ? &material : nullptr;
        }};
    // The feature with the later event comes first in the list. Its position is kept in the
    // feature list, while the passes run by event, 200 before 600.
    renderer.LoadFeatures(ParseJson(R"([
        {"type": "QL.Testing.MarkFeature", "name": "late", "mark": "_Late", "event": 600,
         "material": "Mat"},
        {"type": "QL.Testing.MarkFeature", "name": "early", "mark": "_Early", "event": 200}])"),
                          options);
    // Haze is registered but is no renderer feature. The failed load must leave the two features
    // loaded before it in place.
    EXPECT_THROW(renderer.LoadFeatures(ParseJson(R"([{"type": "QL.Testing.Haze"}])")), JsonError);
    const auto features = Reflection::GetPrivateProperty<std::vector<ScriptableRendererFeature*>>(
        renderer, "rendererFeatures");
    ASSERT_EQ(features.size(), 2U);
    EXPECT_EQ(features[0]->Name(), "late");
    EXPECT_EQ(dynamic_cast<MarkFeature&>(*features[0]).material.Get(), &material);

    Camera& camera = SceneObject::Create().AddComponent<Camera>();
    ScriptableRenderContext context;
    renderer.Render(context, camera);
    // Each pass is set up right before it executes, and the cleanup follows after the last pass.
    // The passes release nothing themselves, so the two release lines and the empty list of live
    // temporaries come from the renderer.
    EXPECT_THAT(context.Lines(),
                ElementsAre("Setup: GetTemporary _Early 1x4 format 0 depth 0 samples 1 Point",
                            "_Early: SetGlobalFloat _Density = 1",
                            "Setup: GetTemporary _Late 1x4 format 0 depth 0 samples 1 Point",
                            "_Late: SetGlobalFloat _Density = 1",
                            "Cleanup: ReleaseTemporary _Early", "Cleanup: ReleaseTemporary _Late"));
    EXPECT_THAT(context.LiveTemporaries(), IsEmpty());
}

}  // namespace
}  // namespace QL::Testing

namespace QL::Testing {
namespace {

TEST(RenderPipeline, RecordsEachEnabledCameraByDepthAtTheScreenSizeWithItsObjectsAndPasses) {
    ScriptableRenderer renderer;
    renderer.LoadFeatures(
        ParseJson(R"([{"type": "QL.Testing.MarkFeature", "mark": "_Between", "event": 450}])"));
    const auto add = [](const char* name, float depth) -> Camera& {
        Camera& camera = SceneObject::Create(name).AddComponent<Camera>();
        camera.depth = depth;
        return camera;
    };
    // High is made first but has the greater depth, so it is recorded after Low. Only High gets
    // the renderer with the feature, hence no "_Between" line under Low. Off has a depth between
    // the two, so it would show up in the middle if disabled cameras were drawn.
    Camera& high = add("High", 2);
    high.SetRenderer(&renderer);
    // Bit 1 alone, which appears as "layers 0x2" in the expected lines, against 0xffffffff for the
    // untouched mask of Low.
    high.cullingMask.value = 0b10;
    high.backgroundColor = {0, 0, 0, 0};
    add("Low", -1);
    add("Off", 0).SetEnabled(false);

    RenderPipeline pipeline;
    ScriptableRenderContext context;
    pipeline.Render(context, 100, 50);
    const auto objects = [](const char* layers, const char* queue) {
        return Format("DrawRenderers layers {0} tags SRPDefaultUnlit,UniversalForward queue {1}",
                      layers, queue);
    };
    // The event 450 places the pass between the draw of queues 0..2500 and that of 2501..5000. Its
    // cleanup still comes before the camera ends.
    EXPECT_THAT(
        context.Lines(),
        ElementsAre("Camera: BeginCamera Low 100x50", "Camera: SetRenderTarget camera",
                    "Camera: Clear depth true color true (0.19, 0.3, 0.47, 1)",
                    objects("0xffffffff", "0..2500"), objects("0xffffffff", "2501..5000"),
                    "Camera: EndCamera", "Camera: BeginCamera High 100x50",
                    "Camera: SetRenderTarget camera",
                    "Camera: Clear depth true color true (0, 0, 0, 0)", objects("0x2", "0..2500"),
                    "Setup: GetTemporary _Between 1x4 format 0 depth 0 samples 1 Point",
                    "_Between: SetGlobalFloat _Density = 1", objects("0x2", "2501..5000"),
                    "Cleanup: ReleaseTemporary _Between", "Camera: EndCamera"));
    EXPECT_EQ(high.ScaledPixelWidth(), 100);
    EXPECT_EQ(high.ScaledPixelHeight(), 50);
}

}  // namespace
}  // namespace QL::Testing
