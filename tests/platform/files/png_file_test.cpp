// A PNG file's structure, judged before any decoder sees it: chunks that run past the end of the
// file or text chunks past their bound are refused, whatever the rest of the file holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/png_file.h"

namespace purrl::testing {
namespace {

using Bytes = std::vector<unsigned char>;

void append32(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk as it stands in the file; `declared` replaces the true length where a case lies about it.
// The checksum is not judged here (the decoder does that), so any four bytes stand for it.
Bytes chunk(const std::string& type, std::size_t data_bytes, std::optional<std::uint32_t> declared = {}) {
    Bytes bytes;
    append32(bytes, declared.value_or(static_cast<std::uint32_t>(data_bytes)));
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), data_bytes, 'x');
    append32(bytes, 0);
    return bytes;
}

Bytes header_chunk(std::uint32_t width, std::uint32_t height) {
    Bytes bytes;
    append32(bytes, 13);
    for (const char c : std::string("IHDR")) bytes.push_back(static_cast<unsigned char>(c));
    append32(bytes, width);
    append32(bytes, height);
    for (const unsigned char c : {8, 6, 0, 0, 0}) bytes.push_back(c);
    append32(bytes, 0);
    return bytes;
}

Bytes png_of(const std::vector<Bytes>& chunks) {
    Bytes bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Bytes& c : chunks) bytes.insert(bytes.end(), c.begin(), c.end());
    return bytes;
}

TEST(PngFile, ChunksMustStayInsideTheFileAndTextWithinItsBound) {
    const Bytes ihdr = header_chunk(150, 110);
    const Bytes idat = chunk("IDAT", 300);
    const Bytes iend = chunk("IEND", 0);
    const std::uint32_t gigabytes = 1'500'000'000;
    struct Case {
        std::string name;
        Bytes file;
        bool sound;
    };
    const std::vector<Case> cases = {
        {"a plain picture", png_of({ihdr, idat, iend}), true},
        {"short text and unknown chunks", png_of({ihdr, chunk("tEXt", 1000), chunk("zTXt", 64 * 1024),
                                                  chunk("prVt", 5000), idat, iend}), true},
        {"bytes after the end chunk are not read", png_of({ihdr, idat, iend, chunk("IDAT", 10, gigabytes)}), true},
        {"tEXt declaring 1.5 GB in a small file", png_of({ihdr, chunk("tEXt", 12000, gigabytes), idat, iend}), false},
        {"zTXt declaring 1.5 GB", png_of({ihdr, chunk("zTXt", 12000, gigabytes), idat, iend}), false},
        {"image data one byte past the end", png_of({ihdr, chunk("IDAT", 300, 301 + 12), iend}), false},
        {"a length beyond the format's own bound", png_of({ihdr, chunk("IDAT", 10, 0x80000000u), iend}), false},
        {"a whole text chunk past the text bound", png_of({ihdr, chunk("iTXt", 64 * 1024 + 1), idat, iend}), false},
        {"no end chunk", png_of({ihdr, idat}), false},
        {"cut inside a chunk's length and type", [&] { Bytes b = png_of({ihdr, idat}); b.insert(b.end(), 6, 0); return b; }(), false},
        {"a chunk type that is no name", png_of({ihdr, chunk("ID\x01T", 3), iend}), false},
        {"the header not first", png_of({idat, ihdr, iend}), false},
        {"a header of no size", png_of({header_chunk(0, 110), idat, iend}), false},
        {"only the signature", png_of({}), false},
        {"not a PNG at all", Bytes(100, 'y'), false},
    };
    for (const Case& c : cases) {
        const auto problem = png::chunk_problem(c.file);
        EXPECT_EQ(!problem, c.sound) << c.name << ": " << problem.value_or("sound");
    }
}

TEST(PngFile, TheDeclaredSizeComesFromTheHeaderAlone) {
    const Bytes file = png_of({header_chunk(300, 220)});
    const auto size = png::declared_size(std::span(file).first(24));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 300u);
    EXPECT_EQ(size->height, 220u);
    EXPECT_FALSE(png::declared_size(std::span(file).first(23)));
    EXPECT_FALSE(png::declared_size(png_of({chunk("IDAT", 13)})));
    EXPECT_FALSE(png::declared_size(png_of({header_chunk(0x80000000u, 5)})));
}

// The crafted file kept with the fuzzing corpus: a 12 KB picture whose text chunk claims 1.5 GB.
TEST(PngFile, TheChunkBombFixtureIsRefused) {
    std::ifstream in(std::string(PURRL_SOURCE_DIR) + "/tests/fuzz/corpus/png/chunk-bomb.png", std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(file.size(), 1000u);
    const auto problem = png::chunk_problem(file);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("tEXt"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("past the end of the file"), std::string::npos) << *problem;
}

}  // namespace
}  // namespace purrl::testing
