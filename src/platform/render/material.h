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

    /// Named after the shader, whose passes it draws with. The shader is borrowed: it is to
    /// outlast the material, or the material draws as a plain copy once it has gone.
    explicit Material(const Shader& shader)
        : Object(shader.Name()), m_PassCount(shader.PassCount()), m_Shader(&shader) {}

    [[nodiscard]] int PassCount() const { return m_PassCount; }

    /// Null for a material made without one, or whose shader has gone.
    [[nodiscard]] const Shader* GetShader() const { return m_Shader.Get(); }

    void SetFloat(int id, float value) { m_Floats[id] = value; }
    /// 0 for a property that was never set.
    [[nodiscard]] float GetFloat(int id) const;

    void SetColor(int id, Color value) { m_Colors[id] = value; }
    /// Transparent black for a property that was never set.
    [[nodiscard]] Color GetColor(int id) const;

    void EnableKeyword(std::string_view keyword) { m_Keywords.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    [[nodiscard]] bool IsKeywordEnabled(std::string_view keyword) const;

    /// By property id, for a backend to hand to the shader.
    [[nodiscard]] const std::map<int, float>& Floats() const { return m_Floats; }
    /// In the order of their names.
    [[nodiscard]] const std::set<std::string, std::less<>>& Keywords() const { return m_Keywords; }

private:
    int m_PassCount = 1;
    Handle<const Shader> m_Shader;
    std::map<int, float> m_Floats;
    std::map<int, Color> m_Colors;
    std::set<std::string, std::less<>> m_Keywords;
};

}  // namespace QL::Platform
