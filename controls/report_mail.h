#pragma once

// The issue report's e-mail draft: subject, body and the mailto: URL that carries them.

#include <string>
#include <string_view>

namespace purrl {

// The running edition's subject and six-line body (lines joined by "\n", none after the last).
std::string report_subject(const std::string& version);
std::string report_body(const std::string& version, const std::string& log_path);

// Every UTF-8 byte as %XX (uppercase) except A-Z, a-z, 0-9 and _ . - ~ /.
std::string percent_encode(std::string_view text);

// "mailto:" + address, then the encoded subject and body as query fields.
std::string report_mail_url(const std::string& address, const std::string& subject, const std::string& body);

}  // namespace purrl
