/*
 * Words an issue report in the running edition's language and packs it into a mailto: URL.
 * report_mail_url passes the subject and body through percent_encode and joins them as query
 * fields; nothing here opens or sends the mail.
 */
#include "controls/report_mail.h"

#include "startup/constants.h"

namespace purrl {

std::string report_subject(const std::string& version) {
    return "[Purrl " + version + "] " + ui_text("오류 제보", "Issue Report");
}

// A mailto: URL carries only text, so the body names the log's path and asks the user to attach
// it.
std::string report_body(const std::string& version, const std::string& log_path) {
    return std::string(ui_text("어떤 문제가 발생했는지 적어 주세요.", "Please describe what went wrong.")) + "\n" +
           "\n" +
           ui_text("Purrl 버전: ", "Purrl version: ") + version + "\n" +
           ui_text("로그 파일: ", "Log file: ") + log_path + "\n" +
           "\n" +
           ui_text("가능하면 위 로그 파일을 이 메일에 첨부해 주세요.",
                   "If possible, please attach the log file above to this email.");
}

std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Unsigned, since a negative char would index hex below zero: 0xEC gives %EC.
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '_' || byte == '.' || byte == '-' || byte == '~' ||
                          byte == '/';
        if (kept) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string report_mail_url(const std::string& address, const std::string& subject, const std::string& body) {
    // An "&" in the body becomes %26 and so cannot start a new field; the address goes in as
    // given.
    return "mailto:" + address + "?subject=" + percent_encode(subject) + "&body=" + percent_encode(body);
}

}  // namespace purrl
