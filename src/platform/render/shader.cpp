/*
 * Splits shader text into stages at its marker lines and checks the size of pictures. Parse walks
 * the text once, appending plain lines to the current stage while markers switch that stage:
 * common code first, then an optional vertex stage, then a fragment stage per pass.
 */
#include "platform/render/shader.h"

#include <algorithm>
#include <stdexcept>

#include "platform/render/texture.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/type_registry.h"

namespace QL::Platform {

std::unique_ptr<Shader> Shader::Parse(std::string name, std::string_view text) {
    auto made = std::make_unique<Shader>(std::move(name), 0);
    Shader& shader = *made;
    Stage* stage = &shader.m_Common;
    bool hasVertex = false;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a line break ends at the text's size, and the next start then lies
        // past it, which ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!line.starts_with('@')) {
            stage->source.append(line).push_back('\n');
            continue;
        }
        // A second '@vertex', or one after a pass, falls through to the error below.
        if (line == "@vertex" && !hasVertex && shader.m_Fragments.empty()) {
            hasVertex = true;
            stage = &shader.m_Vertex;
        } else if (line == "@pass" || line.starts_with("@pass ")) {
            // "@pass " has 6 characters, so a name starts at index 6. A pass without a name is
            // called by its index, "0" for the first.
            const std::string_view passName = line.size() > 6 ? line.substr(6) : "";
            shader.m_PassNames.emplace_back(passName.empty()
                                                ? std::to_string(shader.m_Fragments.size())
                                                : std::string(passName));
            // Growing the vector may move earlier stages, but the pointer is replaced in the same
            // step.
            stage = &shader.m_Fragments.emplace_back();
        } else {
            throw std::runtime_error(
                Format("Line {0}: '{1}' is no marker; a shader has '@vertex' once, before its "
                       "'@pass <name>' lines.",
                       lineNumber, line));
        }
        stage->line = lineNumber + 1;
    }
    if (shader.m_Fragments.empty()) {
        throw std::runtime_error("The shader has no '@pass' line, and so no pass.");
    }
    shader.m_PassCount = static_cast<int>(shader.m_Fragments.size());
    return made;
}

Texture2D::Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> pixels)
    : Texture(std::move(name), width, height), m_Pixels(std::move(pixels)) {
    // The sides are checked before the casts, which would turn a negative into a huge number. The
    // product is formed in std::size_t rather than int; 3 x 2 pixels need 24 bytes.
    if (width <= 0 || height <= 0 ||
        m_Pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        throw std::invalid_argument(Format("A picture of {0} x {1} pixels can not hold {2} bytes.",
                                           width, height, m_Pixels.size()));
    }
}

}  // namespace QL::Platform

QL_REGISTER_TYPE(QL::Platform::Shader);
QL_REGISTER_TYPE(QL::Platform::Texture2D);
QL_REGISTER_TYPE(QL::Platform::RenderTexture);
