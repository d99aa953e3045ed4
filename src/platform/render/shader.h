#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/object.h"

namespace QL::Platform {

/// The program that a material draws with: GLSL ES 3.00 stages that the backend compiles, one
/// vertex stage shared by all passes and a fragment stage per pass (docs/formats.md). Main thread
/// only; `Parse` may run on any thread.
class Shader : public Object {
public:
    /// The code of one stage, and the line of the file on which it starts.
    struct Stage {
        std::string source;
        int line = 1;
    };

    /// A shader with no source: a backend draws its passes as plain copies.
    explicit Shader(std::string name = {}, int passCount = 1)
        : Object(std::move(name)), m_PassCount(passCount) {}

    /// Reads the text of a ".glsl" asset. Throws std::runtime_error, naming the line, when it has
    /// no pass or a marker that it does not know.
    [[nodiscard]] static std::unique_ptr<Shader> Parse(std::string name, std::string_view text);

    [[nodiscard]] int PassCount() const { return m_PassCount; }

    /// Whether there is code to compile; false for a shader made with no source.
    [[nodiscard]] bool HasSource() const { return !m_Fragments.empty(); }

    /// What every fragment stage begins with, after the version and the keywords' defines.
    [[nodiscard]] const Stage& Common() const { return m_Common; }
    /// Empty when the file has none: the backend's full-screen vertex stage stands in.
    [[nodiscard]] const Stage& Vertex() const { return m_Vertex; }
    /// The fragment stage of a pass, 0 .. PassCount() - 1.
    [[nodiscard]] const Stage& Fragment(int pass) const {
        return m_Fragments.at(static_cast<std::size_t>(pass));
    }
    /// The name that the file gives a pass; for messages.
    [[nodiscard]] const std::string& PassName(int pass) const {
        return m_PassNames.at(static_cast<std::size_t>(pass));
    }

private:
    int m_PassCount;
    Stage m_Common;
    Stage m_Vertex;
    std::vector<Stage> m_Fragments;
    std::vector<std::string> m_PassNames;
};

}  // namespace QL::Platform
