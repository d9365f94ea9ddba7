// The report button: an e-mail draft in the user's mail program, with the version and the log's place.

#include "appearance/purrl.h"
#include "controls/report_mail.h"
#include "startup/constants.h"
#include "startup/log.h"

namespace purrl {

void Purrl::reportError() {
    const auto& c = constants();
    const std::string text = report_mail_url(c.REPORT_EMAIL, report_subject(c.APP_VERSION),
                                             report_body(c.APP_VERSION, c.LOG_PATH.string()));
    const auto url = platform_.url_with_string(text);
    if (!url || !platform_.open_url(*url)) {
        log::error(ui_text("오류 제보용 메일 앱을 열지 못했습니다", "Could not open the email app"));
    }
}

}  // namespace purrl
