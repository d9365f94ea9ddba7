#include "presentation/asset_listing.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/files/regular_file.h"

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

// The PNG size a regular file declares (read without blocking), absent for anything else.
std::optional<png::PixelSize> declared_png_size(const std::filesystem::path& path) {
    const auto head = files::read_regular_head(path, 24);
    return head ? png::declared_size(*head) : std::nullopt;
}

// The same for a plain file: a link is never opened as a picture.
std::optional<png::PixelSize> png_file_size(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular) return std::nullopt;
    return declared_png_size(path);
}

FrameFile with_double(std::filesystem::path path, png::PixelSize size, const std::filesystem::path& double_path) {
    FrameFile file{std::move(path), {}, size, {}};
    if (const auto copy = png_file_size(double_path)) {
        file.double_path = double_path;
        file.double_size = *copy;
    }
    return file;
}

std::optional<FrameFile> frame_file(const std::filesystem::path& folder, const std::string& name) {
    auto path = folder / (name + ".png");
    const auto size = png_file_size(path);
    if (!size) return std::nullopt;
    return with_double(std::move(path), *size, folder / (name + "@2x.png"));
}

bool is_there(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// The numbered pictures NAME-0.png, NAME-1.png, ... up to the highest one there, whole or not at all.
std::vector<FrameFile> numbered_series(const std::filesystem::path& folder, const std::string& name, std::string& problem) {
    std::vector<FrameFile> series;
    std::size_t count = MAX_WALK_STEPS;
    while (count > 0 && !is_there(folder / (name + "-" + std::to_string(count - 1) + ".png"))) --count;
    for (std::size_t index = 0; index < count; ++index) {
        const std::string file = name + "-" + std::to_string(index);
        auto found = frame_file(folder, file);
        if (!found) {
            series.clear();
            problem = file + ".png" + (is_there(folder / (file + ".png")) ? " is not a plain PNG file" : " is missing");
            break;
        }
        series.push_back(std::move(*found));
    }
    return series;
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
    // The picture itself was chosen by its name, and may be a link.
    files.still = with_double(picture, declared_png_size(picture).value_or(png::PixelSize{}), folder / "still@2x.png");
    // Each series runs up to the highest picture there, whatever that picture is.
    files.walk = numbered_series(folder, "walk", files.walk_problem);
    files.run = numbered_series(folder, "run", files.run_problem);
    files.hop = numbered_series(folder, "hop", files.hop_problem);
    files.air = frame_file(folder, "air");
    return files;
}

bool is_cat_sound_name(const std::string& name) { return ends_with(name, ".m4a"); }

std::vector<std::filesystem::path> list_cat_sounds(const std::filesystem::path& folder) {
    return list_sorted(folder, is_cat_sound_name);
}

}  // namespace purrl
