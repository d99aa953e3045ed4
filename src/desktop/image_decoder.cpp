/*
 * Turns the bytes of a PNG into rows of four-byte RGBA pixels without gaps, by way of SDL2_image.
 * DecodePng reads the signature and the size from the header itself, so that a wrong or huge
 * picture is turned down before SDL sees it. Then it loads a surface, converts it to one fixed
 * pixel format and copies the rows out. The decoder keeps no state between calls.
 */
#include "desktop/image_decoder.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace QL::Desktop {
namespace {

using namespace Platform;

class SdlImageDecoder final : public IImageDecoder {
public:
    DecodedImage DecodePng(ByteView bytes) override {
        constexpr std::uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (bytes.size() < sizeof Signature ||
            std::memcmp(bytes.data(), Signature, sizeof Signature) != 0) {
            throw std::runtime_error("It is no PNG: its first bytes are not a PNG's.");
        }
        // The header says how much the pixels will take, before anything is inflated.
        constexpr std::size_t HeaderEnd = 24;
        constexpr std::uint32_t LargestSide = 8192;
        // Reads four bytes with the highest first: 00 00 02 80 is 640.
        const auto side = [&](std::size_t at) {
            return static_cast<std::uint32_t>(bytes[at]) << 24U |
                   static_cast<std::uint32_t>(bytes[at + 1]) << 16U |
                   static_cast<std::uint32_t>(bytes[at + 2]) << 8U | bytes[at + 3];
        };
        // The signature takes 8 bytes and the chunk length 4, so the chunk's name is at 12, the
        // width at 16 and the height at 20. The length check goes first, as side() checks no
        // bounds.
        if (bytes.size() < HeaderEnd || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
            throw std::runtime_error("The PNG has no header.");
        }
        // At the limit the pixels take 8192 x 8192 x 4 bytes, which is 256 MiB.
        if (side(16) > LargestSide || side(20) > LargestSide) {
            throw std::runtime_error("The PNG is " + std::to_string(side(16)) + " x " +
                                     std::to_string(side(20)) + " pixels; a picture has at most " +
                                     std::to_string(LargestSide) + " a side.");
        }
        // SDL takes the length as an int, which a larger size would not fit.
        if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            throw std::runtime_error("The PNG is too long to read.");
        }
        SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!memory) {
            throw std::runtime_error(SDL_GetError());
        }
        SDL_Surface* read = IMG_LoadPNG_RW(memory);
        // IMG_LoadPNG_RW leaves its source open, so it is closed here whether or not the load
        // worked.
        SDL_RWclose(memory);
        if (!read) {
            throw std::runtime_error(std::string("The PNG can not be read: ") + IMG_GetError());
        }
        // RGBA32 means the byte order R, G, B, A in memory on any processor.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(read);
        if (!converted) {
            throw std::runtime_error(SDL_GetError());
        }
        DecodedImage image{.width = converted->w, .height = converted->h};
        const auto rowLength = static_cast<std::size_t>(converted->w) * 4;
        image.pixels.resize(rowLength * static_cast<std::size_t>(converted->h));
        const auto* rows = static_cast<const std::uint8_t*>(converted->pixels);
        // Row by row, because a surface's pitch may be longer than its pixels need.
        for (int row = 0; row < converted->h; ++row) {
            std::memcpy(image.pixels.data() + static_cast<std::size_t>(row) * rowLength,
                        rows + static_cast<std::ptrdiff_t>(row) * converted->pitch, rowLength);
        }
        SDL_FreeSurface(converted);
        return image;
    }
};

}  // namespace

std::unique_ptr<IImageDecoder> MakeImageDecoder() {
    return std::make_unique<SdlImageDecoder>();
}

}  // namespace QL::Desktop
