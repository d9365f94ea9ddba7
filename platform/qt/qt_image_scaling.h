#pragma once

#include <QImage>
#include <QSize>

namespace purrl::platform::qt {

// Bilinear scaling on the calling thread. The cat is rescaled in nearly every frame; Qt's smooth
// scaling hands even small images to its thread pool, whose wake-ups cost more than the work.
QImage scale_smoothly(const QImage& source, const QSize& size);

}  // namespace purrl::platform::qt
