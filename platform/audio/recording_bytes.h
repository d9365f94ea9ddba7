#pragma once

// Where a recording's bytes come from: a file of the sound folder, or bytes already in memory.
// A file is opened without following a link and without waiting: a pipe, a device or a link in
// the sound folder is not a recording and is refused before anything is read.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace purrl::platform::audio {

class RecordingBytes {
public:
    virtual ~RecordingBytes() = default;
    virtual std::uint64_t size() const = 0;
    // Fills out with the bytes from offset on; false when they run past the end or cannot be read.
    virtual bool read_at(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemoryBytes final : public RecordingBytes {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// Null when the path is not a plain file that can be opened for reading.
std::unique_ptr<RecordingBytes> open_recording(const std::filesystem::path& path);

}  // namespace purrl::platform::audio
