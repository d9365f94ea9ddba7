#pragma once

#include <QImage>
#include <QSize>
#include <vector>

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

// Which source column and which source row QImage::scaled(..., Qt::FastTransformation) takes for
// each target pixel. A cut window draws the cat scaled that way; knowing the choice lets it scale
// and trace a picture at a new size directly, without going through a painter every frame.
struct NearestSources {
    std::vector<int> columns;
    std::vector<int> rows;
};
NearestSources fast_scaling_sources(const QSize& source, const QSize& target);

// `source` scaled as the sources say: the same pixels as Qt's fast scaling to that size.
QImage scale_by_sources(const QImage& source, const NearestSources& sources);

}  // namespace purrl::platform::qt
