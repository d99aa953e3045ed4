#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/runtime/bytes.h"

namespace QL::Sample::Art {

/// A colour with straight alpha, each channel from 0 to 1.
struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};

/// Pixels drawn with soft shapes, from the top row, to be stored as an 8-bit RGBA PNG.
class Picture {
public:
    Picture(int width, int height, Rgba fill = {0, 0, 0, 0});

    [[nodiscard]] int Width() const { return m_Width; }
    [[nodiscard]] int Height() const { return m_Height; }

    [[nodiscard]] Rgba At(int x, int y) const { return m_Pixels[Index(x, y)]; }
    void Set(int x, int y, Rgba colour) { m_Pixels[Index(x, y)] = colour; }

    /// Lays `colour` over the pixel with `coverage` times its alpha.
    void Blend(int x, int y, Rgba colour, float coverage);

    /// A disc whose edge fades over `softness` pixels.
    void Disc(float cx, float cy, float radius, Rgba colour, float softness = 1);

    /// A glow that falls off as a Gaussian of the distance, `spread` pixels wide.
    void Glow(float cx, float cy, float spread, Rgba colour);

    /// As the PNG stores it: 8 bits a channel, alpha straight.
    [[nodiscard]] std::array<std::uint8_t, 4> Bytes8(int x, int y) const;

    /// The picture as a PNG file. The same picture always gives the same bytes.
    [[nodiscard]] Bytes EncodePng() const;

private:
    [[nodiscard]] std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) +
               static_cast<std::size_t>(x);
    }

    int m_Width;
    int m_Height;
    std::vector<Rgba> m_Pixels;
};

}  // namespace QL::Sample::Art
