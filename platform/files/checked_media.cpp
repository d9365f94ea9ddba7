/*
 * Loads pictures and recordings whole and lets through those whose first bytes and size pass. Both
 * readers start from files::read_regular, which enforces the byte limit; the picture reader then
 * judges the sides named in the header. Every refusal gives the same absent result, without a
 * reason.
 */
#include "platform/files/checked_media.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/files/regular_file.h"

namespace purrl::platform {
namespace {

// The caller makes sure that at + 3 is inside the vector. Widening before the shift keeps a first
// byte of 0x80 or more out of the sign bit of an int.
std::uint32_t big_endian_32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           std::uint32_t(bytes[at + 3]);
}

// The length test comes first, so short input is simply false and nothing past its end is read.
bool holds_at(const std::vector<unsigned char>& bytes, std::size_t at, std::string_view text) {
    return bytes.size() >= at + text.size() &&
           std::equal(text.begin(), text.end(), bytes.begin() + at,
                      [](char expected, unsigned char byte) { return static_cast<unsigned char>(expected) == byte; });
}

}  // namespace

std::optional<PixelSize> png_header_size(const std::vector<unsigned char>& bytes) {
    // The signature, then the IHDR chunk, which must come first: length 13, type, width, height.
    static constexpr std::string_view SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    if (!holds_at(bytes, 0, SIGNATURE) || bytes.size() < 24) return std::nullopt;
    if (big_endian_32(bytes, 8) != 13 || !holds_at(bytes, 12, "IHDR")) return std::nullopt;
    const std::uint32_t width = big_endian_32(bytes, 16);
    const std::uint32_t height = big_endian_32(bytes, 20);
    // The format allows up to 2^31 - 1 a side; anything past our bound is refused by the caller.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
    // Both sides fit an int because of the bound just checked.
    return PixelSize{int(width), int(height)};
}

std::optional<PngPicture> read_png_picture(const std::filesystem::path& path) {
    auto bytes = files::read_regular(path, LARGEST_PICTURE_FILE_BYTES);
    if (!bytes) return std::nullopt;
    const auto size = png_header_size(*bytes);
    // Sides are tested before the product, which keeps it small. A square of 2048 gives 2048 *
    // 2048 * 4 = 16777216 bytes, exactly the limit, and passes.
    if (!size || size->width > LARGEST_PICTURE_SIDE || size->height > LARGEST_PICTURE_SIDE ||
        std::size_t(size->width) * std::size_t(size->height) * 4 > LARGEST_PICTURE_PIXEL_BYTES) {
        return std::nullopt;
    }
    return PngPicture{std::move(*bytes), size->width, size->height};
}

std::optional<std::vector<unsigned char>> read_recording(const std::filesystem::path& path) {
    auto bytes = files::read_regular(path, LARGEST_RECORDING_FILE_BYTES);
    // Every MP4 file opens with its file-type box.
    if (!bytes || !holds_at(*bytes, 4, "ftyp")) return std::nullopt;
    return bytes;
}

}  // namespace purrl::platform
