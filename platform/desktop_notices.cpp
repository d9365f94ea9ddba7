/*
 * Passes notices and toolkit messages to the functions last set; while one is not set, what would
 * go to it is dropped silently.
 */
#include "platform/desktop_notices.h"

namespace purrl::platform {
namespace {
NoticeReporter reporter;
}

void set_notice_reporter(NoticeReporter new_reporter) { reporter = std::move(new_reporter); }

void report(Notice notice) {
    if (reporter.notice) reporter.notice(notice);
}

void report_toolkit_message(ToolkitSeverity severity, const std::string& message) {
    if (reporter.toolkit_message) reporter.toolkit_message(severity, message);
}

}  // namespace purrl::platform
