#pragma once

// The pixels of an image that show (alpha not zero), as a region. A window cut to a walking cat
// needs this for a new picture or size many times a walk: reading the rows directly costs a small
// fraction of going through a mask bitmap, and gives the X server one rectangle for each run of
// identical rows.

#include <QImage>
#include <QRegion>
#include <vector>

#include "platform/qt/qt_image_scaling.h"

namespace purrl::platform::qt {

QRegion opaque_region(const QImage& image);

// For each row, the runs [start, end) of shown pixels, as pairs.
using ShownRuns = std::vector<std::vector<int>>;
ShownRuns shown_runs(const QImage& image);

// The region the image with these runs covers once scaled by nearest pixels as `sources` say:
// the same as opaque_region of the scaled image, without scaling it.
QRegion opaque_region(const ShownRuns& runs, const NearestSources& sources);

}  // namespace purrl::platform::qt
