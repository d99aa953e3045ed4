#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/object.h"

namespace QL::Platform {

/// The asset that holds a picture, of a size in pixels.
class Texture : public Object {
public:
    explicit Texture(std::string name = {}, int width = 1, int height = 1)
        : Object(std::move(name)), m_Width(width), m_Height(height) {}

    [[nodiscard]] int Width() const { return m_Width; }
    [[nodiscard]] int Height() const { return m_Height; }

private:
    int m_Width;
    int m_Height;
};

/// A picture read from a file: RGBA bytes, 8 bits each, row by row from the top.
class Texture2D final : public Texture {
public:
    /// Throws std::invalid_argument unless there are width x height pixels, both above 0.
    Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> pixels);

    [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }

private:
    std::vector<std::uint8_t> m_Pixels;
};

/// A texture that passes draw into. The backend makes its pixels when a command first names it.
class RenderTexture final : public Texture {
public:
    explicit RenderTexture(std::string name = {}, int width = 1, int height = 1)
        : Texture(std::move(name), width, height) {}
};

}  // namespace QL::Platform
