// The bytes a desktop back end may hand the system's decoders: regular files only, bounded, and a
// PNG whose header names a size within bounds.

#include "platform/files/checked_media.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "tests/support/temp_folder.h"

namespace purrl::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Most significant byte first, the order PNG and MP4 both use for their lengths: 2049 is 0x0801
// and becomes 00 00 08 01.
std::string big_endian(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16 & 0xff), char(value >> 8 & 0xff), char(value & 0xff)};
}

// The start of a PNG up to its header chunk's size fields: enough for the size check.
std::string png_head(std::uint32_t width, std::uint32_t height, std::uint32_t header_length = 13) {
    // The header chunk's 13 data bytes are width, height and the five zeros; the last four zeros
    // stand where its checksum goes. The whole is 33 bytes, and the accepted cases below rely on
    // that zero checksum not being verified.
    return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(header_length) + "IHDR" + big_endian(width) +
           big_endian(height) + std::string(5, '\0') + std::string(4, '\0');
}

TEST(CheckedMediaTest, APictureIsTakenOnlyWithAHeaderWithinBounds) {
    struct Case {
        const char* name;
        std::string content;
        bool taken;
    };
    // Each bound is probed from both sides: 2048 passes and 2049 fails, for width and height
    // separately. 0x80000000 is one more than the largest size PNG allows and would turn negative
    // in a signed 32-bit int. Cutting at 20 bytes keeps the signature, length, type and width but
    // loses the height.
    const std::vector<Case> cases = {
        {"small", png_head(180, 120), true},
        {"at the bound", png_head(2048, 2048), true},
        {"too wide", png_head(2049, 10), false},
        {"too tall", png_head(10, 2049), false},
        {"past the format's range", png_head(0x80000000u, 1), false},
        {"no pixels", png_head(0, 10), false},
        {"header of the wrong length", png_head(10, 10, 14), false},
        {"cut short", png_head(10, 10).substr(0, 20), false},
        {"another format", "GIF89a" + std::string(40, '\0'), false},
        {"empty", "", false},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = read_png_picture(folder.write("cat.png", c.content));
        // A mismatch ends the test here, so the dereference below never meets an empty result.
        ASSERT_EQ(picture.has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(picture->bytes.size(), c.content.size());
        }
    }
}

TEST(CheckedMediaTest, TheDeliveredAssetsPass) {
    const fs::path assets = fs::path(PURRL_SOURCE_DIR) / "assets";
    const auto picture = read_png_picture(assets / "cat1.png");
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->width, 0);
    EXPECT_TRUE(read_png_picture(assets / "purrl-icon.png"));
    for (const auto& entry : fs::directory_iterator(assets / "audio")) {
        SCOPED_TRACE(entry.path().string());
        if (entry.path().extension() == ".m4a") {
            EXPECT_TRUE(read_recording(entry.path()));
        }
    }
}

TEST(CheckedMediaTest, WhatIsNotABoundedRegularFileIsRefusedWithoutBlocking) {
    TempFolder folder;
    const auto pipe = folder / "cat.png";
    // Asserted because without the pipe the refusals below would pass merely for a missing file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(read_png_picture(pipe));  // nobody writes: a blocking open would hang here
    EXPECT_FALSE(read_recording(pipe));
    EXPECT_FALSE(read_png_picture(folder.path()));
    EXPECT_FALSE(read_png_picture(folder / "missing.png"));

    // The header itself is acceptable, so only the length, 33 bytes over the limit, can cause the
    // refusal.
    const std::string huge_png = png_head(10, 10) + std::string(LARGEST_PICTURE_FILE_BYTES, '\0');
    EXPECT_FALSE(read_png_picture(folder.write("huge.png", huge_png)));
    const std::string mp4_head = big_endian(24) + "ftypM4A ";
    EXPECT_TRUE(read_recording(folder.write("meow.m4a", mp4_head + std::string(1000, '\0'))));
    EXPECT_FALSE(read_recording(folder.write("long.m4a", mp4_head + std::string(LARGEST_RECORDING_FILE_BYTES, '\0'))));
    // As many bytes follow here as in the accepted recording's padding, so the missing ftyp
    // opening is what gets it refused.
    EXPECT_FALSE(read_recording(folder.write("noise.m4a", std::string(1000, 'x'))));
}

}  // namespace
}  // namespace purrl::platform
