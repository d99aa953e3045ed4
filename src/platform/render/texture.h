#pragma once

#include "platform/scene/object.h"

namespace QL::Platform {

/// The asset that holds a picture.
class Texture : public Object {
public:
    explicit Texture(std::string name = {}) : Object(std::move(name)) {}
};

/// A texture that passes draw into.
class RenderTexture : public Texture {
public:
    explicit RenderTexture(std::string name = {}, int width = 1, int height = 1)
        : Texture(std::move(name)), m_Width(width), m_Height(height) {}

    [[nodiscard]] int Width() const { return m_Width; }
    [[nodiscard]] int Height() const { return m_Height; }

private:
    int m_Width;
    int m_Height;
};

}  // namespace QL::Platform
