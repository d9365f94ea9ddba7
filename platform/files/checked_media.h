#pragma once

// What a desktop back end may hand its own image and sound decoders: the bytes of a regular file,
// read without blocking, of bounded size, and, for a picture, a PNG whose header names a size we
// are willing to unpack. The back ends that decode through the system (macOS) take these bytes
// rather than a path, so nothing they open can be a pipe, a device or a file swapped in after the
// check.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace purrl::platform {

// Far beyond any cat or icon, far below what would hurt.
inline constexpr int LARGEST_PICTURE_SIDE = 2048;
inline constexpr std::size_t LARGEST_PICTURE_PIXEL_BYTES = 16 * 1024 * 1024;
inline constexpr std::size_t LARGEST_PICTURE_FILE_BYTES = 16 * 1024 * 1024;
// A cat sound is cut off by the next one within seconds; ten seconds of Apple Lossless stereo
// fit in well under this.
inline constexpr std::size_t LARGEST_RECORDING_FILE_BYTES = 4 * 1024 * 1024;

struct PngPicture {
    std::vector<unsigned char> bytes;  // the whole file, not yet decoded
    int width = 0;                     // pixels, as the header says
    int height = 0;
};

// The size a PNG's header names, or nothing when the bytes do not begin like a PNG.
struct PixelSize {
    int width = 0;
    int height = 0;
};
std::optional<PixelSize> png_header_size(const std::vector<unsigned char>& bytes);

// A PNG file within the bounds above, or nothing.
std::optional<PngPicture> read_png_picture(const std::filesystem::path& path);

// An MP4 recording (.m4a) within the bound above, or nothing. Only the container's first box is
// looked at; the sound itself is the decoder's to judge.
std::optional<std::vector<unsigned char>> read_recording(const std::filesystem::path& path);

}  // namespace purrl::platform
