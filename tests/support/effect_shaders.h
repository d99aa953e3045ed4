#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/render/shader.h"
#include "platform/runtime/file_stream.h"

/// The effects' shaders, in the files of src/effects/shaders/ that the program names with
/// QL_EFFECT_SHADERS_PATH. Both throw std::runtime_error when there is no such file.
namespace QL::Testing {

inline std::string EffectShaderText(const std::string& name) {
    const auto text = Platform::ReadFile(std::string(QL_EFFECT_SHADERS_PATH) + "/" + name);
    if (!text) {
        throw std::runtime_error("There is no shader file " + name + ".");
    }
    return std::string(AsText(*text));
}

inline std::unique_ptr<Platform::Shader> EffectShader(const std::string& name) {
    return Platform::Shader::Parse(name, EffectShaderText(name));
}

}  // namespace QL::Testing
