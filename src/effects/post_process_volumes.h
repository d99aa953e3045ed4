#pragma once

#include "platform/render/volume.h"

/// The parameters of the full-screen effects, as volumes impose them. The menu paths name where
/// the editor files each component.
namespace QL {

/// Colour tint with an optional blur, read by ColorTintPass. Active while it blurs at all.
class ScreenBlur : public Platform::VolumeComponent {
public:
    static constexpr const char* MenuPath = "自定义后处理/屏幕局部模糊";

    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] bool IsActive() const override { return BlurTimes.Value() > 0; }

    Platform::VolumeParameter<Platform::Color> colorChange{{1, 1, 1, 1}, true};
    Platform::ClampedParameter<int> BlurTimes{0, 0, 10};
    Platform::ClampedParameter<float> BlurRange{0, 0, 10};
    Platform::ClampedParameter<int> RTDownSampling{1, 1, 4};
    Platform::ClampedParameter<int> BlurRate{1, 1, 4};
};

/// Depth-of-field blur, read by DOFBlurPass.
class DOFBlur : public Platform::VolumeComponent {
public:
    static constexpr const char* MenuPath = "自定义后处理/景深模糊";

    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] bool IsActive() const override { return BlurIntensity.Value() > 0; }

    /// Stored with the component, read by nobody.
    bool isOn = false;
    Platform::VolumeParameter<float> BlurIntensity{0};
    Platform::VolumeParameter<int> Iteration{5};
    Platform::VolumeParameter<float> farBlurScale{100};
    Platform::VolumeParameter<float> nearBlurScale{95};
    Platform::ClampedParameter<int> testDOFBlur{0, 0, 1};
};

/// Radial blur around a centre in screen fractions, read by the radial-blur pass.
class RadialBlur : public Platform::VolumeComponent {
public:
    static constexpr const char* MenuPath = "自定义后处理/径向模糊";

    static void Describe(Platform::TypeBuilder& type);

    [[nodiscard]] bool IsActive() const override { return blurTimes.Value() > 1; }

    Platform::ClampedParameter<int> blurTimes{1, 1, 8};
    Platform::ClampedParameter<float> blurIntensity{0, 0, 8};
    Platform::ClampedParameter<int> downSamples{1, 1, 8};
    Platform::ClampedParameter<float> center_x{0.5F, 0, 1};
    Platform::ClampedParameter<float> center_y{0.5F, 0, 1};
};

}  // namespace QL
