// Writes the fuzzers' seed files: the crafted recordings of the decoding tests, and the Apple
// Lossless set-up and frames of any .m4a files given, in the shape alac_fuzz reads.
//   write_seeds CORPUS_FOLDER [FILE.m4a ...]   (writes CORPUS_FOLDER/m4a and CORPUS_FOLDER/alac)

#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/audio/mp4_audio_track.h"
#include "support/crafted_recordings.h"

namespace {

using namespace purrl::testing::crafted;
namespace audio = purrl::platform::audio;

void write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The set-up and first frames of a file's Apple Lossless track, each frame led by its length.
std::string alac_seed(const std::string& file) {
    audio::MemoryBytes bytes({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    const auto movie = audio::read_movie_box(bytes);
    const auto track = movie ? audio::find_audio_track(*movie) : std::nullopt;
    if (!track || track->codec != audio::AudioCodec::alac) return {};
    std::string seed(track->decoder_config.begin(), track->decoder_config.end());
    for (std::size_t i = 0; i < track->frames.size() && i < 3; ++i) {
        const auto& frame = track->frames[i];
        if (frame.size > 0xffff || frame.offset + frame.size > file.size()) break;
        seed += u16(frame.size) + file.substr(frame.offset, frame.size);
    }
    return seed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: write_seeds CORPUS_FOLDER [FILE.m4a ...]\n";
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    const AlacSetUp short_frames{.frame_length = 16};
    std::vector<std::string> empty_frames(1000, empty_frame());
    empty_frames.push_back(verbatim_frame(short_frames, 1000));
    const std::pair<const char*, std::string> crafted[] = {
        {"empty-frames", alac_file(short_frames, empty_frames)},
        {"zero-bit-samples", zero_bit_file()},
        {"runaway-history", runaway_history_file()},
    };
    for (const auto& [name, file] : crafted) {
        write(corpus / "m4a" / (std::string(name) + ".m4a"), file);
        write(corpus / "alac" / name, alac_seed(file));
    }
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = std::filesystem::path(argv[i]).filename().string();
        write(corpus / "m4a" / name, file);
        if (auto seed = alac_seed(file); !seed.empty()) write(corpus / "alac" / name, seed);
    }
    return 0;
}
