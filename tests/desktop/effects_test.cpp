/*
 * Draws the effects with the real renderer into a hidden window and judges them by the pixels of a
 * screenshot. Screen builds the scene, with black on the left half and white on the right, so that
 * a blur shows as grey at the edge and a tint on the white. Each Case adds features and volume
 * settings before Screen::Draw and reads pixels after it. The later tests compare the shader texts
 * with what the passes need, and load pictures, materials and renderers from an archive in memory.
 */
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "desktop/image_decoder.h"
#include "desktop/window.h"
#include "desktop/zip_archive_service.h"
#include "effects/color_tint_render_feature.h"
#include "effects/dof_blur_render_feature.h"
#include "effects/radial_blur_render_feature.h"
#include "effects/render_pass_feature_blur.h"
#include "effects/screen_fade_render_feature.h"
#include "platform/render/render_pipeline.h"
#include "platform/runtime/memory_stream.h"
#include "platform/scene/application.h"
#include "platform/scene/asset_archive.h"
#include "platform/scene/frame_loop.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/search.h"
#include "platform/services/service.h"
#include "platform/ui/widgets.h"
#include "sample/zip_writer.h"
#include "support/checks.h"
#include "support/effect_shaders.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

using namespace Platform;

/// A white screen whose left half a black image covers, on a canvas that the camera draws.
constexpr const char* Scene = R"({"objects": [
    {"name": "Camera", "components": [{"type": "QL.Platform.Camera", "fields": {
        "renderPostProcessing": true, "backgroundColor": {"r": 1, "g": 1, "b": 1, "a": 1}}}]},
    {"name": "Canvas", "components": [
        {"type": "QL.Platform.UI.Canvas", "fields": {"worldCamera": "Camera"}}], "children": [
        {"name": "Left", "components": [
            {"type": "QL.Platform.UI.Rectangle", "fields": {
                "anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 0.5, "y": 1}}},
            {"type": "QL.Platform.UI.Image", "fields": {"color": {"r": 0, "g": 0, "b": 0, "a": 1}}}]}]},
    {"name": "Overlay", "components": [{"type": "QL.Platform.UI.Canvas"}], "children": [
        {"name": "Picture", "components": [
            {"type": "QL.Platform.UI.Rectangle", "fields": {
                "anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1}}},
            {"type": "QL.Platform.UI.Image"}]}]}]})";

using Rgba = std::array<int, 4>;

/// The camera, its renderer and a global volume, drawn into a hidden window.
class Screen {
public:
    // The order matters: the driver is chosen before the window opens, and the screen's size is
    // known before the scene that fills it is loaded. The camera and the volume get pointers to
    // members of this object, which must therefore stay where it is while the scene is drawn.
    Screen() {
        Desktop::UseOffscreenDriver(true);
        window = Desktop::Window::Open({.hidden = true});
        Application::Environment& environment = Application::GetEnvironment();
        environment.screenWidth = window->PixelWidth();
        environment.screenHeight = window->PixelHeight();
        LoadLaunchScene("Effects", Scene);
        camera = FindObjectNamed("Camera")->GetComponent<Camera>();
        camera->SetRenderer(&renderer);
        SceneObject::Create("Volume").AddComponent<Volume>().sharedProfile = &profile;
        picture = FindObjectNamed("Picture")->GetComponent<UI::Image>();
        // This image covers the whole screen on the overlay canvas. It stays transparent unless a
        // case shows a texture in it.
        picture->SetColor({0, 0, 0, 0});
    }

    /// Two frames, so that nothing made in the first hides a fault of the second.
    void Draw() {
        for (int frame = 0; frame < 2; ++frame) {
            ASSERT_TRUE(FrameLoop::Step(1.0F / 30));
            pipeline.Render(context, window->PixelWidth(), window->PixelHeight());
            window->Render(&context);
        }
        // The picture takes the way through a file, as a user's screenshot would, and is read back
        // for At.
        const std::string shot = directory / "shot.png";
        ASSERT_TRUE(window->SaveScreenshot(shot));
        SDL_Surface* read = IMG_Load(shot.c_str());
        ASSERT_NE(read, nullptr);
        // Whatever format the file is read in, a pixel is now four bytes in the order red, green,
        // blue, alpha, which At relies on.
        surface = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(read);
    }

    /// From the top left corner, in fractions of the screen.
    [[nodiscard]] Rgba At(float x, float y) const {
        const int column =
            std::clamp(static_cast<int>(x * static_cast<float>(surface->w)), 0, surface->w - 1);
        const int row =
            std::clamp(static_cast<int>(y * static_cast<float>(surface->h)), 0, surface->h - 1);
        // Rows lie pitch bytes apart, which can be more than four bytes for each pixel of the
        // width.
        const auto* pixel =
            static_cast<const std::uint8_t*>(surface->pixels) + row * surface->pitch + column * 4;
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    /// Pixels from the edge, which lies at the middle.
    [[nodiscard]] float FromEdge(int pixels) const {
        return 0.5F + static_cast<float>(pixels) / static_cast<float>(surface->w);
    }

    // SDL_FreeSurface accepts null, which is what a Screen that was not drawn holds.
    ~Screen() { SDL_FreeSurface(surface); }
    // A copy would free the same surface twice, and the scene would still point into the first
    // object.
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Declared first and so destroyed last: textures, materials and shaders go while the window is
    // still there. They themselves go in that order, a material before its shader.
    std::unique_ptr<Desktop::Window> window;
    ScriptableRenderer renderer;
    VolumeProfile profile;
    RenderPipeline pipeline;
    ScriptableRenderContext context;
    Camera* camera = nullptr;
    UI::Image* picture = nullptr;
    TempDirectory directory;
    SDL_Surface* surface = nullptr;
    std::vector<std::unique_ptr<Shader>> shaders;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Texture>> textures;
};

// Looks at red alone, which is enough for a mix of black and white. The margin of 20 at either end
// keeps rounding from passing as a blur.
bool IsGrey(const Rgba& pixel) {
    return pixel[0] > 20 && pixel[0] < 235;
}

// The vector holds pointers, so the reference to the shader stays good when more shaders are
// added. The renderer takes over the feature.
ColorTintRenderFeature& AddColorTint(Screen& screen) {
    Shader& shader = *screen.shaders.emplace_back(EffectShader("color_tint.glsl"));
    auto feature = std::make_unique<ColorTintRenderFeature>();
    feature->settings.shader = &shader;
    return static_cast<ColorTintRenderFeature&>(screen.renderer.AddFeature(std::move(feature)));
}

// Both arguments determine T, so the value must have the parameter's exact type: 6.0F for a float,
// 3 for an int.
template <class T>
void Override(Platform::VolumeParameter<T>& parameter, T value) {
    parameter.value = value;
    parameter.overrideState = true;
}

/// Blurs the top of the screen, the far side, across the edge.
void AddDepthOfField(Screen& screen) {
    Shader& shader = *screen.shaders.emplace_back(EffectShader("dof_blur.glsl"));
    auto feature = std::make_unique<DOFBlurRenderFeature>();
    feature->dofShader = &shader;
    screen.renderer.AddFeature(std::move(feature));
    // The shader goes to the feature and the strengths go to the volume's profile. Every effect
    // that a volume steers needs both halves here.
    auto& dof = screen.profile.Add<DOFBlur>();
    Override(dof.BlurIntensity, 6.0F);
    Override(dof.Iteration, 3);
}

/// Draws the black half out to the right, toward a centre at the left edge.
void AddRadialBlur(Screen& screen) {
    // The inner emplace_back stores the shader first, and the material is then made from the
    // stored object.
    Material& material = *screen.materials.emplace_back(
        std::make_unique<Material>(*screen.shaders.emplace_back(EffectShader("radial_blur.glsl"))));
    auto feature = std::make_unique<RadialBlurRenderFeature>();
    feature->mysetitng.RadialBlurMat = &material;
    screen.renderer.AddFeature(std::move(feature));
    auto& radial = screen.profile.Add<RadialBlur>();
    Override(radial.blurTimes, 8);
    Override(radial.blurIntensity, 2.0F);
    Override(radial.center_x, 0.0F);
}

// One row of the test below: setUp runs before the picture is drawn and check afterwards, on the
// same Screen.
struct Case {
    const char* name;
    std::function<void(Screen&)> setUp;
    std::function<void(const Screen&)> check;
};

// GoogleTest finds this function by its name and parameter and prints a failing case by its title
// instead of its raw bytes.
void PrintTo(const Case& each, std::ostream* out) {
    *out << each.name;
}

constexpr Rgba White = {255, 255, 255, 255};
constexpr Rgba Black = {0, 0, 0, 255};

// Each case has a process of its own, as every test does.
const Case s_Cases[] = {
    {"a tint tints",
     [](Screen& screen) {
         AddColorTint(screen);
         // White times this colour is 255, 127.5 and 63.75, so about 128 green and 64 blue. Black
         // stays black under any tint.
         Override(screen.profile.Add<ScreenBlur>().colorChange, Color{1, 0.5F, 0.25F, 1});
     },
     [](const Screen& screen) {
         const Rgba tinted = screen.At(0.8F, 0.5F);
         EXPECT_NEAR(tinted[1], 128, 2);
         EXPECT_NEAR(tinted[2], 64, 2);
         EXPECT_EQ(tinted[0], 255);
         EXPECT_EQ(screen.At(0.2F, 0.5F), Black);
     }},
    {"the colour tint's blur spreads the edge",
     [](Screen& screen) {
         AddColorTint(screen);
         auto& blur = screen.profile.Add<ScreenBlur>();
         Override(blur.BlurTimes, 2);
         Override(blur.BlurRange, 4.0F);
         Override(blur.BlurRate, 2);
     },
     [](const Screen& screen) {
         // A sharp edge would be pure white here and pure black two pixels to the left of it. Far
         // from the edge the blur has only white to mix.
         EXPECT_TRUE(IsGrey(screen.At(screen.FromEdge(1), 0.5F)));
         EXPECT_TRUE(IsGrey(screen.At(screen.FromEdge(-2), 0.5F)));
         EXPECT_EQ(screen.At(0.9F, 0.5F), White);
     }},
    {"the depth of field blurs the far side and keeps the focus sharp", AddDepthOfField,
     [](const Screen& screen) {
         // The same column is read twice: near the top, which is far away, it is mixed, and at the
         // middle of the height it is untouched.
         EXPECT_TRUE(IsGrey(screen.At(screen.FromEdge(1), 0.02F)));
         EXPECT_EQ(screen.At(screen.FromEdge(1), 0.5F), White);
     }},
    {"the radial blur draws the picture out toward its centre", AddRadialBlur,
     [](const Screen& screen) {
         // A pixel is mixed with those between it and the centre at the left edge. To the right of
         // the edge these include black ones, while to the left of it there is nothing but black.
         EXPECT_TRUE(IsGrey(screen.At(screen.FromEdge(4), 0.5F)));
         EXPECT_EQ(screen.At(screen.FromEdge(-4), 0.5F), Black);
     }},
    {"the UI blur blurs into its texture",
     [](Screen& screen) {
         screen.camera->tag = "UICamera";
         Material& material = *screen.materials.emplace_back(std::make_unique<Material>(
             *screen.shaders.emplace_back(EffectShader("ui_blur.glsl"))));
         // The list holds textures of any kind. The cast is right because the object made in this
         // very line is a RenderTexture.
         auto& target = static_cast<RenderTexture&>(
             *screen.textures.emplace_back(std::make_unique<RenderTexture>("Blurred", 270, 480)));
         auto feature = std::make_unique<RenderPassFeature_Blur>();
         feature->settings.blurMaterial = &material;
         feature->settings.blurRt = &target;
         screen.renderer.AddFeature(std::move(feature));
         // The overlay image now covers the screen with the blurred texture, in white so that its
         // colours are not changed. The check therefore reads the texture and not the camera's own
         // picture.
         screen.picture->SetTexture(&target);
         screen.picture->SetColor({1, 1, 1, 1});
     },
     [](const Screen& screen) {
         // Further than resampling the smallest level alone would spread it.
         EXPECT_TRUE(IsGrey(screen.At(screen.FromEdge(16), 0.5F)));
         // Away from the edge both halves keep their colours, so the texture holds the picture the
         // right way round and not merely some grey.
         EXPECT_EQ(screen.At(0.05F, 0.5F)[0], 0);
         EXPECT_GT(screen.At(0.95F, 0.5F)[0], 250);
     }},
    {"the fade darkens",
     [](Screen& screen) {
         Material& material = *screen.materials.emplace_back(std::make_unique<Material>(
             *screen.shaders.emplace_back(EffectShader("screen_fade.glsl"))));
         material.SetFloat(PropertyToId("_FadeAmount"), 0.5F);
         auto feature = std::make_unique<ScreenFadeRenderFeature>();
         feature->Settings.RunTimeMaterial = &material;
         screen.renderer.AddFeature(std::move(feature));
     },
     [](const Screen& screen) {
         // Half of 255 is 127.5. The tolerance of 2 leaves room for rounding either way.
         EXPECT_NEAR(screen.At(0.8F, 0.5F)[0], 128, 2);
         EXPECT_EQ(screen.At(0.2F, 0.5F), Black);
     }},
    {"the fade after the UI blur darkens the screen, not the blur's texture",
     [](Screen& screen) {
         // Unlike the case before last, the overlay image stays transparent, so the check sees the
         // screen itself. Had the fade gone into the blur's texture, the white would still be 255.
         screen.camera->tag = "UICamera";
         Material& blur = *screen.materials.emplace_back(std::make_unique<Material>(
             *screen.shaders.emplace_back(EffectShader("ui_blur.glsl"))));
         auto& target = static_cast<RenderTexture&>(
             *screen.textures.emplace_back(std::make_unique<RenderTexture>("Blurred", 270, 480)));
         auto blurFeature = std::make_unique<RenderPassFeature_Blur>();
         blurFeature->settings.blurMaterial = &blur;
         blurFeature->settings.blurRt = &target;
         screen.renderer.AddFeature(std::move(blurFeature));
         Material& fade = *screen.materials.emplace_back(std::make_unique<Material>(
             *screen.shaders.emplace_back(EffectShader("screen_fade.glsl"))));
         fade.SetFloat(PropertyToId("_FadeAmount"), 0.5F);
         auto fadeFeature = std::make_unique<ScreenFadeRenderFeature>();
         fadeFeature->Settings.RunTimeMaterial = &fade;
         screen.renderer.AddFeature(std::move(fadeFeature));
     },
     [](const Screen& screen) { EXPECT_NEAR(screen.At(0.8F, 0.5F)[0], 128, 2); }},
    {"without post-processing none of the three changes the picture",
     [](Screen& screen) {
         // All three effects get settings that would show, and the camera's switch alone has to
         // hold them back.
         AddColorTint(screen);
         auto& tint = screen.profile.Add<ScreenBlur>();
         Override(tint.colorChange, Color{1, 0, 0, 1});
         Override(tint.BlurTimes, 2);
         Override(tint.BlurRange, 4.0F);
         AddDepthOfField(screen);
         AddRadialBlur(screen);
         screen.camera->renderPostProcessing = false;
     },
     [](const Screen& screen) {
         // These are the places where the cases above find a change: the edge for the tint's blur,
         // four pixels on for the radial blur, the top for the depth of field, and plain white for
         // the tint.
         EXPECT_EQ(screen.At(screen.FromEdge(1), 0.5F), White);
         EXPECT_EQ(screen.At(screen.FromEdge(-1), 0.5F), Black);
         EXPECT_EQ(screen.At(screen.FromEdge(4), 0.5F), White);
         EXPECT_EQ(screen.At(screen.FromEdge(1), 0.02F), White);
         EXPECT_EQ(screen.At(0.9F, 0.5F), White);
     }},
};

class Effects : public testing::TestWithParam<Case> {};

TEST_P(Effects, ChangeThePictureAsTheyShould) {
    // Comes before the Screen, so that a skipped test opens no window.
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    Screen screen;
    GetParam().setUp(screen);
    screen.Draw();
    GetParam().check(screen);
}

INSTANTIATE_TEST_SUITE_P(Each, Effects, testing::ValuesIn(s_Cases),
                         [](const testing::TestParamInfo<Case>& param) {
                             // GoogleTest wants names of letters, digits and underscores, and no
                             // two alike. "a tint tints" becomes "atinttints", so two titles must
                             // differ in more than spaces and punctuation.
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can have.
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

// A shader that reads a property by another name than its pass sets reads 0, and draws on.
TEST(Effects, ShadersReadWhatTheirPassesSetAndNothingElse) {
    const struct {
        const char* file;
        int passes;
        std::set<std::string> uniforms;
        std::set<std::string> keywords;
    } cases[] = {
        {"color_tint.glsl",
         2,
         {"_MainTex", "_MainTex_TexelSize", "_ColorTint", "_BlurRange", "_BlurRate"},
         {}},
        {"dof_blur.glsl",
         2,
         {"_MainTex", "_MainTex_TexelSize", "_FocusPower", "_FarBlurScale", "_NearBlurScale"},
         {"_TESTDOF"}},
        {"radial_blur.glsl", 1, {"_MainTex", "_Loop", "_X", "_Y", "_Blur"}, {}},
        {"ui_blur.glsl", 2, {"_MainTex", "_MainTex_TexelSize", "_Radius"}, {}},
        {"screen_fade.glsl", 1, {"_MainTex", "_FadeColor", "_FadeAmount"}, {}},
    };
    // Finds one declaration in a line: "uniform vec4 _ColorTint;" gives "_ColorTint". An array, or
    // a second name after a comma, would not be found.
    const std::regex uniform(R"(^\s*uniform\s+\w+\s+(\w+)\s*;)");
    // Takes the first name after #if, #ifdef or #ifndef, with or without "defined": both "#ifdef
    // _TESTDOF" and "#if defined(_TESTDOF)" give "_TESTDOF".
    const std::regex keyword(R"(^\s*#\s*if(?:def|ndef)?\s+(?:defined\s*\(?\s*)?(\w+))");
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file);
        const std::string text = EffectShaderText(each.file);
        EXPECT_EQ(Shader::Parse(each.file, text)->PassCount(), each.passes);
        std::set<std::string> uniforms;
        std::set<std::string> keywords;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::smatch found;
            if (std::regex_search(line, found, uniform)) {
                uniforms.insert(found[1]);
            } else if (std::regex_search(line, found, keyword)) {
                keywords.insert(found[1]);
            }
        }
        // The sets must be equal, so a uniform that no row lists fails the test just as a missing
        // one does. A name that occurs twice counts once.
        EXPECT_EQ(uniforms, each.uniforms);
        EXPECT_EQ(keywords, each.keywords);
    }
}

/// A PNG of 2 x 2 pixels: red and blue at the top, white below.
Bytes FlagPng(const TempDirectory& directory) {
    // The bytes of a pixel lie in memory from red to alpha, so on a little-endian machine the
    // number reads backwards: 0xFF0000FF is opaque red and 0xFFFF0000 is opaque blue.
    std::uint32_t pixels[] = {0xFF0000FFu, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // The surface borrows the array instead of copying it, so the array must live until the
    // surface is freed. A row is 8 bytes, two pixels of four.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, 2, 2, 32, 8, SDL_PIXELFORMAT_RGBA32);
    const std::string path = directory / "flag.png";
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The PNG, claiming to be 9000 pixels wide.
Bytes Huge(Bytes png) {
    // The width of a PNG is a big-endian number in the bytes 16 to 19, and 0x2328 is 9000. The
    // first two are zero already, as the real width is 2. The checksum of the header no longer
    // fits, so the width has to be judged before it for the message to name the limit.
    png[18] = 0x23;
    png[19] = 0x28;
    return png;
}

/// An archive of pictures and effects, broken ones among them, read through the desktop's
/// services; the image decoder is installed only when it is asked for.
class PictureArchive {
public:
    // The broken entries fail at different depths: a PNG that ends after its signature, a size out
    // of range, a shader without a pass, and a material and a renderer that name something which
    // can not be loaded.
    PictureArchive() {
        InstallService<IArchiveService>(Desktop::MakeZipArchiveService());
        const auto text = [](std::string_view value) { return Bytes(value.begin(), value.end()); };
        const Bytes zip = Sample::MakeZip({
            {"Art/Flag.png", FlagPng(m_Directory)},
            {"Art/Broken.png", text("\x89PNG\r\n\x1a\n but no more")},
            {"Art/Huge.png", Huge(FlagPng(m_Directory))},
            {"Effects/Tint.glsl", text(EffectShaderText("color_tint.glsl"))},
            {"Effects/NoPass.glsl", text("void main() {}")},
            {"Effects/Fade.mat",
             text(R"({"shader": "Effects/Tint.glsl", "floats": {"_FadeAmount": 0.5},
                "colors": {"_FadeColor": {"r": 1, "g": 0.5, "b": 0}}, "keywords": ["_SOFT"]})")},
            {"Effects/Orphan.mat", text(R"({"shader": "Effects/Missing.glsl"})")},
            {"Effects/Blurred.rendertexture", text(R"({"width": 64, "height": 32})")},
            {"Effects/Empty.rendertexture", text(R"({"width": 0, "height": 32})")},
            {"Effects/Game.renderer", text(R"({"features": [{"type": "QL.ColorTintRenderFeature",
                "name": "Tint", "settings": {"shader": "Effects/Tint.glsl"}}]})")},
            {"Effects/Lost.renderer", text(R"({"features": [{"type": "QL.ColorTintRenderFeature",
                "settings": {"shader": "Effects/NoPass.glsl"}}]})")},
        });
        const auto opening =
            AssetArchive::Open("Art", [zip] { return std::make_unique<MemoryStream>(zip); });
        m_Archive = Await(opening);
        // An ASSERT can not stand in a constructor, since it returns from the function with a
        // value.
        EXPECT_NE(m_Archive, nullptr);
    }

    // Apart from the constructor, so that a test can first load a picture while there is no
    // decoder.
    static void InstallDecoder() { InstallService<IImageDecoder>(Desktop::MakeImageDecoder()); }

    // Gives null for an entry that fails; the reason is in the log. The caller does not own the
    // object, and loading the same entry again gives the same one.
    Object* Load(const char* name) {
        const auto loading = m_Archive->LoadAsset(name, std::make_shared<std::atomic<float>>(0.0F));
        return Await(loading).Get();
    }

private:
    TempDirectory m_Directory;
    std::shared_ptr<AssetArchive> m_Archive;
};

TEST(Pictures, AndEffectsOfAnArchiveLoadWithWhatTheyNameOrSayWhyNot) {
    PictureArchive archive;
    EXPECT_EQ(archive.Load("Art/Flag.png"), nullptr);
    EXPECT_THAT(TakeLog(Console::Severity::Warning),
                ElementsAre(AllOf(HasSubstr("Art/Flag.png"), HasSubstr("No image decoder"))));
    PictureArchive::InstallDecoder();

    // Each entry goes with a piece of the reason that its warning must hold. For the material and
    // the renderer that is the name of the entry which let them down.
    const std::pair<const char*, const char*> broken[] = {
        {"Art/Broken.png", "PNG"},
        {"Art/Huge.png", "at most 8192"},
        {"Effects/NoPass.glsl", "no '@pass'"},
        {"Effects/Orphan.mat", "Effects/Missing.glsl"},
        {"Effects/Empty.rendertexture", "'width'"},
        {"Effects/Lost.renderer", "Effects/NoPass.glsl"},
    };
    for (const auto& [name, reason] : broken) {
        SCOPED_TRACE(name);
        EXPECT_EQ(archive.Load(name), nullptr);
        // Taking the log in every turn keeps one entry's warning from serving the next. Other
        // warnings may stand beside it, as when the shader that a renderer names fails too.
        EXPECT_THAT(TakeLog(Console::Severity::Warning),
                    Contains(AllOf(HasSubstr(name), HasSubstr(reason))));
    }

    // The same entry failed above for want of a decoder. That failure was not remembered.
    const auto* flag = dynamic_cast<Texture2D*>(archive.Load("Art/Flag.png"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(std::pair(flag->Width(), flag->Height()), std::pair(2, 2));
    // Rows come from the top down, four bytes to a pixel: red, blue, and then two white ones.
    EXPECT_THAT(flag->Pixels(), ElementsAre(255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255));
    auto* fade = dynamic_cast<Material*>(archive.Load("Effects/Fade.mat"));
    ASSERT_NE(fade, nullptr);
    // The material's shader is the very object that its name gives, not a second copy.
    EXPECT_EQ(fade->GetShader(), archive.Load("Effects/Tint.glsl"));
    EXPECT_EQ(fade->GetFloat(PropertyToId("_FadeAmount")), 0.5F);
    // The file gives no alpha, and it becomes 1.
    EXPECT_EQ(fade->GetColor(PropertyToId("_FadeColor")), (Color{1, 0.5F, 0, 1}));
    EXPECT_TRUE(fade->IsKeywordEnabled("_SOFT"));
    const auto* blurred =
        dynamic_cast<RenderTexture*>(archive.Load("Effects/Blurred.rendertexture"));
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(std::pair(blurred->Width(), blurred->Height()), std::pair(64, 32));
}

TEST(Pictures, ShowInImagesThroughARendererOfTheArchive) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    Screen screen;
    PictureArchive archive;
    PictureArchive::InstallDecoder();
    // The picture, halved by the image's colour, and tinted by the renderer from the archive.
    auto* renderer = dynamic_cast<ScriptableRenderer*>(archive.Load("Effects/Game.renderer"));
    ASSERT_NE(renderer, nullptr);
    // Takes the place of the Screen's own renderer, which the constructor set. The volume's
    // profile stays and steers the feature that came out of the archive.
    screen.camera->SetRenderer(renderer);
    Override(screen.profile.Add<ScreenBlur>().colorChange, Color{1, 0.5F, 1, 1});
    auto* flag = dynamic_cast<Texture2D*>(archive.Load("Art/Flag.png"));
    ASSERT_NE(flag, nullptr);
    auto* image = FindObjectNamed("Left")->GetComponent<UI::Image>();
    image->SetTexture(flag);
    image->SetColor({0.5F, 0.5F, 0.5F, 1});
    screen.Draw();
    // The left half shows the picture, each pixel of it at the middle of its quarter.
    const Rgba red = screen.At(0.125F, 0.25F);
    EXPECT_NEAR(red[0], 128, 2);
    EXPECT_THAT((std::array{red[1], red[2], red[3]}), ElementsAre(0, 0, 255));
    // Blue stays at half, since the tint lowers green alone and this pixel has none.
    const Rgba blue = screen.At(0.375F, 0.25F);
    EXPECT_NEAR(blue[2], 128, 2);
    EXPECT_THAT((std::array{blue[0], blue[1], blue[3]}), ElementsAre(0, 0, 255));
    // The white pixel shows both factors: 255 halved by the image is about 128, and green halved
    // again by the tint is about 64.
    const Rgba below = screen.At(0.125F, 0.75F);
    EXPECT_NEAR(below[0], 128, 2);
    EXPECT_NEAR(below[1], 64, 2);
    EXPECT_NEAR(below[2], 128, 2);
    // The right half has no image over it, so the tint alone acts on the white.
    const Rgba tinted = screen.At(0.9F, 0.5F);
    EXPECT_NEAR(tinted[1], 128, 2);
    EXPECT_THAT((std::array{tinted[0], tinted[2], tinted[3]}), ElementsAre(255, 255, 255));

    // One unit for each pixel of the texture, whatever the anchors had made of the size before.
    image->SetNativeSize();
    EXPECT_EQ(FindObjectNamed("Left")->GetComponent<UI::Rectangle>()->Size(), Vector2(2, 2));
}

TEST(Pictures, ABlitReadsAPictureTheWayUpThatItIsShown) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    Desktop::UseOffscreenDriver(true);
    const std::unique_ptr<Desktop::Window> window = Desktop::Window::Open({.hidden = true});
    // One pixel wide and two high, red above blue, so a blit that turned the picture over would
    // swap the two rows checked below.
    const Texture2D picture("Picture", 1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
    CommandBuffer buffer("Picture");
    buffer.Blit(RenderTargetIdentifier::Of(picture), RenderTargetIdentifier::CameraTarget());
    ScriptableRenderContext context;
    // Runs the blit without a scene, camera or renderer. The window then shows what the context
    // holds.
    context.ExecuteCommandBuffer(buffer);
    window->Render(&context);
    const TempDirectory directory;
    const std::string shot = directory / "picture.png";
    ASSERT_TRUE(window->SaveScreenshot(shot));
    SDL_Surface* read = IMG_Load(shot.c_str());
    ASSERT_NE(read, nullptr);
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    const auto pixel = [&](int row) {
        // The first pixel of a row is enough, as every row has a single colour.
        const auto* at = static_cast<const std::uint8_t*>(surface->pixels) + row * surface->pitch;
        return Rgba{at[0], at[1], at[2], at[3]};
    };
    EXPECT_EQ(pixel(0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(surface->h - 1), (Rgba{0, 0, 255, 255}));
    SDL_FreeSurface(surface);
}

TEST(Pictures, AShaderThatDoesNotCompileLogsOnceAndCopies) {
    SKIP_WHERE_THE_GPU_DRIVER_LEAKS();
    Screen screen;
    // Parsing accepts this text, since it finds a pass in it. The unknown name "nothing" comes to
    // light only when the pass is compiled for drawing.
    Shader& broken = *screen.shaders.emplace_back(Shader::Parse(
        "Broken", "out vec4 o_Color;\n@pass Tint\nvoid main() { o_Color = nothing; }\n"));
    auto feature = std::make_unique<ColorTintRenderFeature>();
    feature->settings.shader = &broken;
    screen.renderer.AddFeature(std::move(feature));
    Override(screen.profile.Add<ScreenBlur>().colorChange, Color{1, 0, 0, 1});
    screen.Draw();
    // Draw renders two frames, and yet there is a single error: the failure is remembered and not
    // logged again for each frame.
    EXPECT_THAT(TakeErrors(), ElementsAre(AllOf(HasSubstr("'Broken'"), HasSubstr("pass 0"))));
    // A working tint would have left the white half red. The picture goes through unchanged
    // instead of turning black.
    EXPECT_EQ(screen.At(0.8F, 0.5F), White);
    EXPECT_EQ(screen.At(0.2F, 0.5F), Black);
}

}  // namespace
}  // namespace QL::Testing
