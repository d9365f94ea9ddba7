#pragma once

// The pixels of an image that show (alpha not zero), as a region. A window cut to a walking cat
// needs this for a new picture or size many times a walk: reading the rows directly costs a small
// fraction of going through a mask bitmap, and gives the X server one rectangle for each run of
// identical rows.

#include <QImage>
#include <QRegion>

namespace purrl::platform::qt {

QRegion opaque_region(const QImage& image);

}  // namespace purrl::platform::qt
