/*
 * Serves byte ranges from an open descriptor or from memory, refusing a range that runs past the
 * size before copying anything. open_recording checks the descriptor, then hands it to an
 * OpenedFile, which closes it when destroyed. The size is taken once, at opening, so later growth
 * goes unseen.
 */
#include "platform/audio/recording_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace purrl::platform::audio {
namespace {

class OpenedFile final : public RecordingBytes {
public:
    OpenedFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
    ~OpenedFile() override { ::close(descriptor_); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    std::uint64_t size() const override { return size_; }

    bool read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
        // Subtracting only once offset is known to be within size_ avoids the unsigned wrap that
        // offset + out.size() could suffer.
        if (offset > size_ || out.size() > size_ - offset) return false;
        std::size_t done = 0;
        while (done < out.size()) {
            // pread may return fewer bytes than asked, so each pass resumes at done.
            const ssize_t got = ::pread(descriptor_, out.data() + done, out.size() - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;  // an error, or the file shrank under us
            done += std::size_t(got);
        }
        return true;
    }

private:
    int descriptor_;
    std::uint64_t size_;
};

}  // namespace

bool MemoryBytes::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
    return true;
}

std::unique_ptr<RecordingBytes> open_recording(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    // Checks the opened descriptor rather than the path, so the file examined is the one read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<OpenedFile>(descriptor, std::uint64_t(status.st_size));
}

}  // namespace purrl::platform::audio
