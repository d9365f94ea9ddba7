/*
 * Judges a PNG by its structure, without decoding pixels. declared_size needs only the head of the
 * file; chunk_problem takes the whole file, asks declared_size first and then steps from chunk to
 * chunk by their declared lengths until a problem or the end chunk. Checksums are stepped over,
 * not verified.
 */
#include "platform/files/png_file.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace purrl::png {
namespace {

constexpr std::array<unsigned char, 8> SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t LARGEST_LENGTH = 0x7fffffff;  // the format's own bound for a length or a side
constexpr std::size_t HEADER_LENGTH = 13;

std::uint32_t read32(std::span<const unsigned char> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// The view borrows the caller's bytes, so it must not outlive them.
std::string_view type_at(std::span<const unsigned char> bytes, std::size_t at) {
    return {reinterpret_cast<const char*>(bytes.data() + at), 4};
}

bool is_chunk_type(std::string_view type) {
    return std::all_of(type.begin(), type.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool is_text_chunk(std::string_view type) { return type == "tEXt" || type == "zTXt" || type == "iTXt"; }

}  // namespace

bool has_signature(std::span<const unsigned char> bytes) {
    return bytes.size() >= SIGNATURE.size() && std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin());
}

std::optional<PixelSize> declared_size(std::span<const unsigned char> head) {
    // The height is the last field read, four bytes from 20, hence at least 24 bytes.
    if (!has_signature(head) || head.size() < 24) return std::nullopt;
    if (read32(head, 8) != HEADER_LENGTH || type_at(head, 12) != "IHDR") return std::nullopt;
    const PixelSize size{read32(head, 16), read32(head, 20)};
    if (size.width == 0 || size.height == 0 || size.width > LARGEST_LENGTH || size.height > LARGEST_LENGTH)
        return std::nullopt;
    return size;
}

std::optional<std::string> chunk_problem(std::span<const unsigned char> file) {
    if (!has_signature(file)) return "not a PNG file";
    if (!declared_size(file)) return "no valid header chunk first";
    // Each chunk: its length, its type, that many bytes of data and a checksum.
    for (std::size_t at = SIGNATURE.size();;) {
        // A chunk is stepped over only once it is known to fit, so at never passes the size and
        // this cannot wrap around.
        const std::size_t left = file.size() - at;
        if (left == 0) return "the file ends without its end chunk";
        if (left < 12) return "the file ends inside a chunk";
        const std::uint32_t length = read32(file, at);
        const std::string_view type = type_at(file, at + 4);
        // Checked before the type goes into a message, so the names quoted below consist of
        // letters alone.
        if (!is_chunk_type(type)) return "a chunk without a type at byte " + std::to_string(at);
        const std::string name(type);
        // left is at least 12 here, so the subtraction cannot wrap. With 20 bytes left, 8 remain
        // for data and a length of 9 is refused.
        if (length > LARGEST_LENGTH || length > left - 12)
            return "chunk " + name + " at byte " + std::to_string(at) + " declares " + std::to_string(length) +
                   " bytes, past the end of the file";
        if (is_text_chunk(type) && length > LARGEST_TEXT_CHUNK)
            return "text chunk " + name + " at byte " + std::to_string(at) + " of " + std::to_string(length) + " bytes";
        // Whatever follows the end chunk is not looked at.
        if (type == "IEND") return std::nullopt;
        // The header chunk at 8 with length 13 leads to 8 + 12 + 13 = 33.
        at += 12 + std::size_t{length};
    }
}

}  // namespace purrl::png
