#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/render/shader.h"
#include "platform/runtime/math.h"
#include "platform/scene/object.h"

namespace QL::Platform {

/// The asset that says how a surface is drawn: a shader with property values and keywords.
/// Main thread only.
class Material : public Object {
public:
    explicit Material(std::string name = {}) : Object(std::move(name)) {}

    /// Named after the shader, whose passes it draws with.
    explicit Material(const Shader& shader)
        : Object(shader.Name()), m_PassCount(shader.PassCount()) {}

    [[nodiscard]] int PassCount() const { return m_PassCount; }

    void SetFloat(int id, float value) { m_Floats[id] = value; }
    /// 0 for a property that was never set.
    [[nodiscard]] float GetFloat(int id) const;

    void SetColor(int id, Color value) { m_Colors[id] = value; }
    /// Transparent black for a property that was never set.
    [[nodiscard]] Color GetColor(int id) const;

    void EnableKeyword(std::string_view keyword) { m_Keywords.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    [[nodiscard]] bool IsKeywordEnabled(std::string_view keyword) const;

private:
    int m_PassCount = 1;
    std::map<int, float> m_Floats;
    std::map<int, Color> m_Colors;
    std::set<std::string, std::less<>> m_Keywords;
};

}  // namespace QL::Platform
