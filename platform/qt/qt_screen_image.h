#pragma once

// Pictures with pixels for the screen's density: on a screen of two device pixels per point a
// picture drawn at twice its size gives edges as sharp as text; the plain one, enlarged, is soft.

#include <memory>
#include <string>

#include "platform/qt/qt_image.h"

namespace purrl::platform::qt {

// The picture at `path`, its pixels taken from `double_path` when `screen_ratio` is above 1 and that
// file loads at exactly twice the size; nullptr when `path` does not load.
std::shared_ptr<QtImage> load_qt_image_for_screen(const std::string& path, const std::string& double_path,
                                                  double screen_ratio);

}  // namespace purrl::platform::qt
