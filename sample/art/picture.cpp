/*
 * Draws soft shapes into floating-point RGBA pixels and turns the result into a PNG. Disc and Glow
 * work out a coverage for each pixel in a square around their centre and leave the mixing to
 * Blend, so shapes build up in the order of the calls. EncodePng rounds the pixels to bytes
 * through Bytes8, lets FilterRows pick a filter for each row, compresses the rows with zlib and
 * wraps them in PNG chunks. Until then nothing is rounded to 8 bits, however many faint layers
 * overlap.
 */
#include "sample/art/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <zlib.h>

namespace QL::Sample::Art {
namespace {

// Values outside 0 to 1 are clamped first, since the cast to a byte would wrap them. 0.5 becomes
// 127.5 and rounds to 128.
std::uint8_t ToByte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255));
}

// PNG wants its numbers with the highest byte first: a width of 96 goes out as 0, 0, 0, 96.
void PutU32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void PutChunk(Bytes& out, std::string_view type, const Bytes& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    // The length counts the data alone, but the checksum covers the type and the data, so the
    // start is taken after the length is written.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

std::uint8_t Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    // Ties go to left, then up, then upLeft. A PNG reader repeats this order, so it must not
    // change. With left 100, up 120 and upLeft 110 the estimate is 110, and upLeft wins.
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

/// Each row with the filter that leaves the smallest sum of differences, which deflate packs best.
Bytes FilterRows(const Bytes& raw, std::size_t stride, std::size_t rows) {
    constexpr std::size_t Pixel = 4;
    Bytes filtered;
    filtered.reserve((stride + 1) * rows);
    // Stands in for the row above the first one, which PNG filters take as zeros.
    const Bytes zero(stride, 0);
    Bytes candidate(stride);
    Bytes best(stride);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint8_t* line = raw.data() + row * stride;
        const std::uint8_t* above = row > 0 ? line - stride : zero.data();
        long bestCost = -1;
        std::uint8_t bestType = 0;
        for (std::uint8_t type = 0; type <= 4; ++type) {
            long cost = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                const int left = i >= Pixel ? line[i - Pixel] : 0;
                const int upLeft = i >= Pixel ? above[i - Pixel] : 0;
                const int up = above[i];
                int predicted = 0;
                switch (type) {
                    case 1: predicted = left; break;
                    case 2: predicted = up; break;
                    case 3: predicted = (left + up) / 2; break;
                    case 4: predicted = Paeth(left, up, upLeft); break;
                    default: break;
                }
                candidate[i] = static_cast<std::uint8_t>(line[i] - predicted);
                // The byte counts as a signed difference, so 255 costs 1, being a step of -1.
                cost += std::abs(static_cast<int>(static_cast<std::int8_t>(candidate[i])));
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestType = type;
                // The swap leaves the old best in candidate, which the next type overwrites in
                // full. The strict comparison keeps the lower type on a tie.
                best.swap(candidate);
            }
        }
        filtered.push_back(bestType);
        filtered.insert(filtered.end(), best.begin(), best.end());
    }
    return filtered;
}

}  // namespace

Picture::Picture(int width, int height, Rgba fill)
    : m_Width(width),
      m_Height(height),
      m_Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Picture::Blend(int x, int y, Rgba colour, float coverage) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
        return;
    }
    const float alpha = std::clamp(colour.a * coverage, 0.0F, 1.0F);
    // Past this point outAlpha is at least alpha and so above zero, which the division in mix
    // relies on.
    if (alpha <= 0) {
        return;
    }
    Rgba& under = m_Pixels[Index(x, y)];
    const float outAlpha = alpha + under.a * (1 - alpha);
    // Over a fully transparent pixel the lower term drops out, so the new colour is kept undimmed
    // and the hidden colour beneath never shows.
    const auto mix = [&](float over, float below) {
        return (over * alpha + below * under.a * (1 - alpha)) / outAlpha;
    };
    under = {mix(colour.r, under.r), mix(colour.g, under.g), mix(colour.b, under.b), outAlpha};
}

void Picture::Disc(float cx, float cy, float radius, Rgba colour, float softness) {
    const int reach = static_cast<int>(std::ceil(radius + softness));
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            const float distance =
                std::hypot(static_cast<float>(x) + 0.5F - cx, static_cast<float>(y) + 0.5F - cy);
            // Coverage is one half at the radius itself. With radius 30 and softness 1.5 it is
            // full up to 29.25 and gone from 30.75. The softness must be above zero.
            Blend(x, y, colour, std::clamp((radius - distance) / softness + 0.5F, 0.0F, 1.0F));
        }
    }
}

void Picture::Glow(float cx, float cy, float spread, Rgba colour) {
    // Three spreads out the Gaussian is down to about 0.011, and the glow is cut off there.
    const int reach = static_cast<int>(std::ceil(spread * 3));
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            const float dx = static_cast<float>(x) + 0.5F - cx;
            const float dy = static_cast<float>(y) + 0.5F - cy;
            Blend(x, y, colour, std::exp(-(dx * dx + dy * dy) / (2 * spread * spread)));
        }
    }
}

std::array<std::uint8_t, 4> Picture::Bytes8(int x, int y) const {
    const Rgba& pixel = m_Pixels[Index(x, y)];
    return {ToByte(pixel.r), ToByte(pixel.g), ToByte(pixel.b), ToByte(pixel.a)};
}

Bytes Picture::EncodePng() const {
    const auto stride = static_cast<std::size_t>(m_Width) * 4;
    Bytes raw;
    raw.reserve(stride * static_cast<std::size_t>(m_Height));
    for (int y = 0; y < m_Height; ++y) {
        for (int x = 0; x < m_Width; ++x) {
            const auto bytes = Bytes8(x, y);
            raw.insert(raw.end(), bytes.begin(), bytes.end());
        }
    }
    const Bytes filtered = FilterRows(raw, stride, static_cast<std::size_t>(m_Height));
    // Goes into compress2 as the room in the buffer and comes back as the bytes used, hence the
    // resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("The picture could not be compressed.");
    }
    packed.resize(packedSize);

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutU32(header, static_cast<std::uint32_t>(m_Width));
    PutU32(header, static_cast<std::uint32_t>(m_Height));
    // 8 bits a channel, RGBA, deflate, adaptive filters, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace QL::Sample::Art
