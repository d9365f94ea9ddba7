#pragma once

#include <QImage>
#include <QSize>

namespace purrl::platform::qt {

// Bilinear scaling on the calling thread. The cat is rescaled in nearly every frame; Qt's smooth
// scaling hands even small images to its thread pool, whose wake-ups cost more than the work.
QImage scale_smoothly(const QImage& source, const QSize& size);

// True when `size` is within a few percent of the source's in each direction, as a walking cat's
// squash keeps it: there each target pixel may simply be the nearest source pixel.
bool nearly_unscaled(const QSize& source, const QSize& size);

// Nearest-neighbour scaling into `target`, whose pixels are reused when it already has the size.
// At nearly the source's size this keeps every edge as sharp as drawn (bilinear filtering there
// only blurs it) and costs a copy: a cat whose pictures take turns can afford it in every frame.
void scale_nearest(const QImage& source, const QSize& size, QImage& target);

}  // namespace purrl::platform::qt
