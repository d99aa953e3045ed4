/*
 * Paints the background, the orb and the panel from constants, and gathers them with the music as
 * named files. Background and Orb lay shapes over one another, so the order of their steps decides
 * what hides what. Panel instead works out each pixel by itself from its distance to the edge. The
 * stars come from a seeded generator, so no picture depends on the clock or on a random device.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "sample/art/art.h"

namespace QL::Sample::Art {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Clamping t lets callers pass positions outside the range: Ridge does so just above its crest,
// where the depth is negative.
Rgba Mix(Rgba from, Rgba to, float t) {
    t = std::clamp(t, 0.0F, 1.0F);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

/// The same stars on every run.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_State(seed) {}

    /// From 0 up to 1.
    float Next() {
        // The multiplication is meant to wrap at 32 bits. The upper 24 bits are used because a
        // float holds them exactly, so the largest result is 16777215 / 16777216 and stays below
        // 1.
        m_State = m_State * 1664525U + 1013904223U;
        return static_cast<float>(m_State >> 8) / static_cast<float>(1U << 24);
    }

    float Between(float low, float high) { return low + (high - low) * Next(); }

private:
    std::uint32_t m_State;
};

struct Stop {
    float at;
    Rgba colour;
};

// Needs at least one stop, with positions strictly ascending, since neighbours are subtracted to
// divide. In the sky, 0.15 lies halfway between the stops at 0 and 0.30, so red becomes 0.045.
// Past the last stop its colour simply goes on.
Rgba Gradient(const Stop* stops, std::size_t count, float at) {
    for (std::size_t i = 1; i < count; ++i) {
        if (at <= stops[i].at) {
            return Mix(stops[i - 1].colour, stops[i].colour,
                       (at - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
        }
    }
    return stops[count - 1].colour;
}

/// A ridge of hills whose top lies `base` pixels down, filled with a colour that darkens downward.
void Ridge(Picture& picture, float base, const float (&waves)[3][3], Rgba top, Rgba bottom) {
    const auto height = static_cast<float>(picture.Height());
    for (int x = 0; x < picture.Width(); ++x) {
        float crest = base;
        for (const auto& wave : waves) {
            // Each wave holds its height in pixels, its radians per pixel and its phase. It is
            // subtracted because y grows downward, so a positive sine lifts the hill.
            crest -= wave[0] * std::sin(static_cast<float>(x) * wave[1] + wave[2]);
        }
        for (int y = static_cast<int>(crest) - 1; y < picture.Height(); ++y) {
            // Smooths the crest: at 600.3, row 600 is covered by 0.2 and row 601 fully. The base
            // and waves must keep the crest above the picture's bottom, or the depth below divides
            // by zero or less.
            const float coverage = std::clamp(static_cast<float>(y) + 0.5F - crest, 0.0F, 1.0F);
            const float depth = (static_cast<float>(y) - crest) / (height - crest);
            picture.Blend(x, y, Mix(top, bottom, depth), coverage);
        }
    }
}

}  // namespace

Picture Background() {
    constexpr int Width = 540;
    constexpr int Height = 960;
    static constexpr Stop Sky[] = {{0.00F, {0.02F, 0.03F, 0.10F, 1}},
                                   {0.30F, {0.07F, 0.07F, 0.23F, 1}},
                                   {0.52F, {0.20F, 0.11F, 0.34F, 1}},
                                   {0.66F, {0.55F, 0.24F, 0.40F, 1}},
                                   {0.74F, {0.95F, 0.55F, 0.42F, 1}}};
    Picture picture(Width, Height);
    for (int y = 0; y < Height; ++y) {
        const Rgba colour = Gradient(Sky, std::size(Sky), static_cast<float>(y) / Height);
        for (int x = 0; x < Width; ++x) {
            picture.Set(x, y, colour);
        }
    }

    // Faint clouds of light across the upper sky.
    picture.Glow(120, 250, 110, {0.10F, 0.45F, 0.60F, 0.16F});
    picture.Glow(400, 420, 140, {0.55F, 0.18F, 0.60F, 0.14F});
    picture.Glow(280, 110, 90, {0.20F, 0.30F, 0.75F, 0.12F});

    // The stars share one sequence, so adding or dropping a draw in the loop changes every star
    // after it.
    Dice dice(20261229);
    for (int i = 0; i < 280; ++i) {
        const float x = dice.Between(0, Width);
        // The product of two draws bunches the stars toward the top: it averages a quarter, about
        // 154 pixels down, though a star can reach about 654, where the ridges may cover it.
        const float y = Height * 0.64F * dice.Next() * dice.Next() + dice.Between(0, 40);
        const float brightness = dice.Between(0.35F, 1.0F);
        const float warmth = dice.Next();
        const Rgba colour =
            Mix({0.75F, 0.85F, 1.0F, brightness}, {1.0F, 0.9F, 0.75F, brightness}, warmth);
        picture.Disc(x, y, dice.Between(0.4F, 1.1F), colour);
        // Brightness runs from 0.35 to 1, so roughly one star in seven gets a glow.
        if (brightness > 0.9F) {
            picture.Glow(x, y, 2.5F, {colour.r, colour.g, colour.b, 0.3F});
        }
    }

    // The moon, with a halo and a few darker seas.
    picture.Glow(430, 120, 46, {1.0F, 0.85F, 0.75F, 0.22F});
    picture.Disc(430, 120, 30, {0.99F, 0.95F, 0.86F, 1}, 1.5F);
    picture.Disc(419, 112, 7, {0.86F, 0.82F, 0.76F, 0.55F}, 3);
    picture.Disc(439, 132, 10, {0.86F, 0.82F, 0.76F, 0.45F}, 4);
    picture.Disc(442, 108, 4.5F, {0.86F, 0.82F, 0.76F, 0.5F}, 2);

    static constexpr float Far[3][3] = {{34, 0.011F, 1.0F}, {20, 0.027F, 0.4F}, {7, 0.083F, 2.0F}};
    static constexpr float Near[3][3] = {{26, 0.008F, 3.1F}, {16, 0.021F, 1.3F}, {5, 0.09F, 0.2F}};
    static constexpr float Front[3][3] = {{14, 0.006F, 0.6F}, {9, 0.017F, 2.2F}, {3, 0.12F, 1.0F}};
    // From the farthest to the nearest, as each ridge is filled down to the bottom and the next
    // one paints over it.
    Ridge(picture, Height * 0.70F, Far, {0.36F, 0.20F, 0.40F, 1}, {0.22F, 0.13F, 0.32F, 1});
    Ridge(picture, Height * 0.80F, Near, {0.17F, 0.10F, 0.26F, 1}, {0.11F, 0.07F, 0.20F, 1});
    Ridge(picture, Height * 0.91F, Front, {0.07F, 0.05F, 0.14F, 1}, {0.04F, 0.03F, 0.09F, 1});
    return picture;
}

Picture Orb() {
    constexpr int Size = 96;
    constexpr float Middle = Size / 2.0F;
    Picture picture(Size, Size);
    // Three spreads of 16 make 48, which is just the distance from the middle to the border, so
    // the glow is not visibly cut.
    picture.Glow(Middle, Middle, 16, {0.35F, 0.65F, 1.0F, 0.55F});
    picture.Glow(Middle, Middle, 8, {0.65F, 0.92F, 1.0F, 0.85F});
    // Four rays of a sparkle, thinning toward their ends.
    for (int ray = 0; ray < 4; ++ray) {
        const float angle = Pi / 2 * static_cast<float>(ray) + Pi / 4;
        // Overlapping discs half a pixel apart form the ray. Halfway, at 22 of 44, fade is 0.5, so
        // the radius is 0.9 and the alpha 0.125.
        for (float along = 0; along < Middle - 4; along += 0.5F) {
            const float fade = 1 - along / (Middle - 4);
            picture.Disc(Middle + std::cos(angle) * along, Middle + std::sin(angle) * along,
                         0.6F + 0.6F * fade, {0.85F, 0.95F, 1.0F, 0.5F * fade * fade});
        }
    }
    picture.Disc(Middle, Middle, 6, {1, 1, 1, 1}, 2.5F);
    return picture;
}

Picture Panel() {
    constexpr int Width = 480;
    constexpr int Height = 370;
    constexpr float Corner = 26;
    Picture picture(Width, Height);
    const auto w = static_cast<float>(Width);
    const auto h = static_cast<float>(Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // The distance to the rounded rectangle's edge, negative inside.
            const float px = std::abs(static_cast<float>(x) + 0.5F - w / 2) - (w / 2 - Corner - 1);
            const float py = std::abs(static_cast<float>(y) + 0.5F - h / 2) - (h / 2 - Corner - 1);
            const float outside = std::hypot(std::max(px, 0.0F), std::max(py, 0.0F));
            // The extra 1 in px and py pulls the shape in by a pixel, leaving room for a smooth
            // edge. Halfway down the left side, column 0 has an edge of 0.5 and stays clear, while
            // column 1 has -0.5 and is fully covered.
            const float edge = outside + std::min(std::max(px, py), 0.0F) - Corner;
            const float coverage = std::clamp(0.5F - edge, 0.0F, 1.0F);
            const float sheen = 1 - static_cast<float>(y) / h;
            Rgba glass =
                Mix({0.05F, 0.04F, 0.13F, 0.58F}, {0.16F, 0.13F, 0.30F, 0.66F}, sheen * sheen);
            // A line three pixels wide along the inside: full at 1.5 pixels in, and gone at the
            // edge and at 3.
            const float rim = std::clamp(1.0F - std::abs(edge + 1.5F) / 1.5F, 0.0F, 1.0F);
            glass = Mix(glass, {0.78F, 0.66F, 1.0F, 0.8F}, rim);
            picture.Blend(x, y, glass, coverage);
        }
    }
    return picture;
}

// Each call draws and encodes everything anew.
Files Assets() {
    return {{std::string(BackgroundName), Background().EncodePng()},
            {std::string(OrbName), Orb().EncodePng()},
            {std::string(PanelName), Panel().EncodePng()},
            {std::string(ThemeName), Theme()}};
}

}  // namespace QL::Sample::Art
