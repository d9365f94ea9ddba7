#pragma once

// What a PNG file says of itself before any pixel of it is decoded: the size its header declares,
// and whether its chunks stay inside the file. Read here, in plain C++, so that every desktop's
// image reader is handed only a file whose structure holds together: a small file declaring a
// chunk of gigabytes would otherwise have the reader reserve or wait for them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace purrl::png {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The bytes start with the PNG signature.
bool has_signature(std::span<const unsigned char> bytes);

// The size the header declares, when the bytes start as a PNG does (the first 24 bytes suffice).
std::optional<PixelSize> declared_size(std::span<const unsigned char> head);

// Text chunks carry words, not pictures: one larger than this is no text we would show.
inline constexpr std::size_t LARGEST_TEXT_CHUNK = 64 * 1024;

// Why the chunk list of a whole PNG file is not to be decoded, or nothing when it holds together:
// the header first, every chunk whole inside the file, no text chunk past the bound above, and an
// end chunk.
std::optional<std::string> chunk_problem(std::span<const unsigned char> file);

}  // namespace purrl::png
