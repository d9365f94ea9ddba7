#include "presentation/asset_listing.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace purrl {
namespace {

bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

template <class Accept>
std::vector<std::filesystem::path> list_sorted(const std::filesystem::path& folder, Accept accept) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return found;
    for (const auto& entry : entries) {
        if (accept(entry.path().filename().string())) found.push_back(entry.path());
    }
    // Byte order of UTF-8 names is code-point order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return found;
}

bool is_plain_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

std::filesystem::path plain_file_or_none(std::filesystem::path path) {
    return is_plain_file(path) ? path : std::filesystem::path{};
}

std::optional<FrameFile> frame_file(const std::filesystem::path& folder, const std::string& name) {
    auto path = folder / (name + ".png");
    if (!is_plain_file(path)) return std::nullopt;
    return FrameFile{std::move(path), plain_file_or_none(folder / (name + "@2x.png"))};
}

}  // namespace

bool is_cat_picture_name(const std::string& name) {
    // "cat" and ".png" may not overlap: "cat.png" matches, "catpng" does not.
    return name.size() >= 7 && starts_with(name, "cat") && ends_with(name, ".png") &&
           name.find("-chroma") == std::string::npos;
}

std::vector<std::filesystem::path> list_cat_pictures(const std::filesystem::path& folder) {
    return list_sorted(folder, is_cat_picture_name);
}

CatPictureFiles list_cat_picture_files(const std::filesystem::path& picture) {
    const std::filesystem::path folder = picture.parent_path() / picture.stem();
    CatPictureFiles files;
    files.still_double = plain_file_or_none(folder / "still@2x.png");
    for (std::size_t step = 0; step < MAX_WALK_STEPS; ++step) {
        auto found = frame_file(folder, "walk-" + std::to_string(step));
        if (!found) break;
        files.walk.push_back(std::move(*found));
    }
    files.air = frame_file(folder, "air");
    return files;
}

bool is_cat_sound_name(const std::string& name) { return ends_with(name, ".m4a"); }

std::vector<std::filesystem::path> list_cat_sounds(const std::filesystem::path& folder) {
    return list_sorted(folder, is_cat_sound_name);
}

}  // namespace purrl
