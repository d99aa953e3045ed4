/*
 * Lists the fields of the three blur volume components for the type registry and registers the
 * components. Each Describe pairs a name string with a member pointer, so renaming a C++ member
 * leaves the described name unchanged as long as the string stays.
 */
#include "effects/post_process_volumes.h"

#include "platform/runtime/type_registry.h"

namespace QL {

void ScreenBlur::Describe(Platform::TypeBuilder& type) {
    // `active` belongs to the base class, so each component has to list it itself.
    type.Field("active", &VolumeComponent::active)
        .Field("colorChange", &ScreenBlur::colorChange)
        .Field("BlurTimes", &ScreenBlur::BlurTimes)
        .Field("BlurRange", &ScreenBlur::BlurRange)
        .Field("RTDownSampling", &ScreenBlur::RTDownSampling)
        .Field("BlurRate", &ScreenBlur::BlurRate);
}

void DOFBlur::Describe(Platform::TypeBuilder& type) {
    type.Field("active", &VolumeComponent::active)
        .Field("isOn", &DOFBlur::isOn)
        .Field("BlurIntensity", &DOFBlur::BlurIntensity)
        .Field("Iteration", &DOFBlur::Iteration)
        .Field("farBlurScale", &DOFBlur::farBlurScale)
        .Field("nearBlurScale", &DOFBlur::nearBlurScale)
        .Field("testDOFBlur", &DOFBlur::testDOFBlur);
}

void RadialBlur::Describe(Platform::TypeBuilder& type) {
    // The spelling is this component's own: `blurTimes` here, but `BlurTimes` in ScreenBlur.
    type.Field("active", &VolumeComponent::active)
        .Field("blurTimes", &RadialBlur::blurTimes)
        .Field("blurIntensity", &RadialBlur::blurIntensity)
        .Field("downSamples", &RadialBlur::downSamples)
        .Field("center_x", &RadialBlur::center_x)
        .Field("center_y", &RadialBlur::center_y);
}

}  // namespace QL

// Placed outside the namespace, hence the qualified names.
QL_REGISTER_TYPE(QL::ScreenBlur);
QL_REGISTER_TYPE(QL::DOFBlur);
QL_REGISTER_TYPE(QL::RadialBlur);
