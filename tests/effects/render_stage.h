/*
 * Sets up the least that a render feature needs in order to run, and returns the commands of a
 * frame as lines of text. Volume components go into the profile, features into the renderer, and
 * each Render reads both anew for the one camera.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/scene/scene_object.h"

namespace QL::Testing {

/// A renderer, one camera and a global volume, rendered one camera at a time.
struct RenderStage {
    explicit RenderStage(int width = 1080, int height = 1920, std::string tag = "MainCamera") {
        camera = &Platform::SceneObject::Create("Camera").AddComponent<Platform::Camera>();
        camera->pixelWidth = width;
        camera->pixelHeight = height;
        camera->tag = std::move(tag);
        camera->renderPostProcessing = true;
        // The volume keeps the address of a member, so the stage must stay where it was built.
        Platform::SceneObject::Create("Volume").AddComponent<Platform::Volume>().sharedProfile =
            &profile;
    }

    template <class Feature>
    Feature& Add(const std::function<void(Feature&)>& configure = {}) {
        // The feature is configured before the renderer takes it, as some read their settings
        // while being added.
        auto feature = std::make_unique<Feature>();
        if (configure) {
            configure(*feature);
        }
        return static_cast<Feature&>(renderer.AddFeature(std::move(feature)));
    }

    /// What one frame of the camera executes.
    std::vector<std::string> Render() {
        // Without this, the lines of earlier frames would be returned again.
        context.Clear();
        renderer.Render(context, *camera);
        return context.Lines();
    }

    Platform::VolumeProfile profile;
    Platform::ScriptableRenderer renderer;
    Platform::Camera* camera;
    Platform::ScriptableRenderContext context;
};

}  // namespace QL::Testing
