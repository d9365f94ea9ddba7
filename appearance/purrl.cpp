/*
 * Binds the delegate to a platform and random source that must outlive it.
 */
#include "appearance/purrl.h"

namespace purrl {

Purrl::Purrl(platform::Platform& platform, Random& random) : platform_(platform), random_(random) {}

}  // namespace purrl
