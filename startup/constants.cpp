/*
 * Holds the one process-wide Constants value; until set_constants runs, readers get its defaults
 * and ui_text answers in Korean.
 */
#include "startup/constants.h"

namespace purrl {
namespace {
Constants fixed_constants;
}

const Constants& constants() { return fixed_constants; }

void set_constants(const Constants& fixed) { fixed_constants = fixed; }

const char* ui_text(const char* korean, const char* english) {
    return fixed_constants.IS_ENGLISH ? english : korean;
}

}  // namespace purrl
