#pragma once

// A delegate on the test desktop, with its own asset folder, log file and edition.

#include <gtest/gtest.h>

#include <sstream>

#include <string>
#include <vector>

#include "appearance/purrl.h"
#include "platform/fake/fake_platform.h"
#include "startup/constants.h"
#include "startup/log.h"
#include "tests/support/scripted_random.h"
#include "tests/support/temp_folder.h"

namespace purrl::testing {

// A minimal PNG header is all the test desktop reads of a picture.
inline std::string png_header(unsigned width, unsigned height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    for (unsigned value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xff);
    bytes += std::string("\x08\x06\0\0\0", 5);
    return bytes;
}

class DelegateFixture : public ::testing::Test {
protected:
    void SetUp() override { use_edition(false); }
    void TearDown() override { log::close(); }

    // Fresh constants for an edition, pointing into this test's folder, and a fresh log.
    void use_edition(bool english) {
        Constants c;
        c.IS_ENGLISH = english;
        c.ROOT = folder.path();
        c.APP_VERSION = "1.2";
        c.REPORT_EMAIL = "purrl-reports@example.com";
        c.DONATION_ADDRESS = "PURRL-DONATION-ADDRESS-PLACEHOLDER";
        c.LOG_DIRECTORY = folder / "logs";
        c.LOG_PATH = c.LOG_DIRECTORY / "purrl.log";
        c.ASSET_DIRECTORY = folder / "assets";
        c.APP_ICON_PATH = c.ASSET_DIRECTORY / "purrl-icon.png";
        c.LAUNCH_AGENT_LABEL = english ? "com.example.purrl.en" : "com.example.purrl";
        c.LAUNCH_AGENT_DIRECTORY = folder / "autostart";
        c.LAUNCH_AGENT_PATH = c.LAUNCH_AGENT_DIRECTORY / (c.LAUNCH_AGENT_LABEL + ".desktop");
        set_constants(c);
        std::filesystem::create_directories(c.LOG_DIRECTORY);
        log::open(c.LOG_PATH);
    }

    void add_cat_picture(const std::string& name, unsigned width = 150, unsigned height = 110) {
        folder.write("assets/" + name, png_header(width, height));
    }
    void add_cat_sound(const std::string& name) { folder.write("assets/audio/" + name, "sound"); }

    // The log's messages (the part after "date time LEVEL "), first lines only, with their levels.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::istringstream text(read_file(constants().LOG_PATH));
        std::string line;
        while (std::getline(text, line)) {
            // Records start with a date; continuation lines (traces) do not.
            if (line.size() > 24 && line[4] == '-' && line[10] == ' ' && line[19] == ',') lines.push_back(line.substr(24));
        }
        return lines;
    }
    int count_lines(const std::string& record) const {
        int count = 0;
        for (const auto& line : log_lines()) count += line == record;
        return count;
    }
    std::string whole_log() const { return read_file(constants().LOG_PATH); }

    TempFolder folder;
    platform::fake::FakePlatform desktop;
    ScriptedRandom random;
    Purrl purrl{desktop, random};
};

}  // namespace purrl::testing
