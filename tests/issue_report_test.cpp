// The issue report's draft: texts per edition, the percent-encoding and the mailto: URL.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/report_mail.h"
#include "startup/constants.h"

namespace purrl {
namespace {

// Checks the mail draft for a problem report in steps that build on each other: the encoder alone,
// the plain subject and body of both editions, the whole URL made from them, and last awkward
// texts that must survive encoding and decoding. The edition is read from the shared constants, so
// a test picks it before asking for any text. The constants are saved before a test and put back
// after it, so the choice does not leak into other tests.
class IssueReportTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = constants(); }
    void TearDown() override { set_constants(saved_); }

    void use_edition(bool english) {
        // Starts from default constants rather than the saved ones, so nothing but the edition
        // flag can differ between the two editions under test.
        Constants c;
        c.IS_ENGLISH = english;
        set_constants(c);
    }

    // Undoes the encoding, failing on anything the encoder should never write.
    static std::string percent_decode(const std::string& encoded) {
        std::string text;
        for (std::size_t i = 0; i < encoded.size(); ++i) {
            if (encoded[i] != '%') {
                text += encoded[i];
                continue;
            }
            // A "%" must be followed by two upper-case hex digits. For "%EC" the digits "EC" give
            // 236, stored as the single byte 0xEC; a character of several bytes comes back one
            // byte at a time.
            const std::string hex = encoded.substr(i + 1, 2);
            EXPECT_EQ(hex.size(), 2u);
            EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
            text += static_cast<char>(std::stoi(hex, nullptr, 16));
            // Skips the two digits; the loop's own step then passes the "%" itself.
            i += 2;
        }
        return text;
    }

private:
    Constants saved_;
};

TEST_F(IssueReportTest, PercentEncodingKeepsOnlyTheUnreservedBytesAndSlashes) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    // Encoding goes byte by byte over UTF-8, so one Hangul syllable becomes three triplets and the
    // cat emoji four. The entry starting with a zero byte gives its length, 3, because a plain
    // literal would end at that byte.
    const std::vector<Case> cases = {
        {"", ""},
        {"AZaz09_.-~/", "AZaz09_.-~/"},
        {" ", "%20"},
        {"\n", "%0A"},
        {":[]", "%3A%5B%5D"},
        {"&?=+#%", "%26%3F%3D%2B%23%25"},
        {"!$'()*,;@", "%21%24%27%28%29%2A%2C%3B%40"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"오", "%EC%98%A4"},
        {"é", "%C3%A9"},
        {"🐱", "%F0%9F%90%B1"},
        {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
        {"[Purrl 1.2] Issue Report", "%5BPurrl%201.2%5D%20Issue%20Report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percent_encode(c.text), c.encoded);
    }
}

TEST_F(IssueReportTest, SubjectAndBodyPerEdition) {
    use_edition(false);
    EXPECT_EQ(report_subject("1.2"), "[Purrl 1.2] 오류 제보");
    EXPECT_EQ(report_body("1.2", "/home/사용자/.local/state/Purrl/purrl.log"),
              "어떤 문제가 발생했는지 적어 주세요.\n"
              "\n"
              "Purrl 버전: 1.2\n"
              "로그 파일: /home/사용자/.local/state/Purrl/purrl.log\n"
              "\n"
              "가능하면 위 로그 파일을 이 메일에 첨부해 주세요.");

    // Switching in the middle of the test also shows that the texts follow the edition current at
    // the call.
    use_edition(true);
    EXPECT_EQ(report_subject("1.2"), "[Purrl 1.2] Issue Report");
    EXPECT_EQ(report_body("1.2", "/home/user/.local/state/Purrl-English/purrl.log"),
              "Please describe what went wrong.\n"
              "\n"
              "Purrl version: 1.2\n"
              "Log file: /home/user/.local/state/Purrl-English/purrl.log\n"
              "\n"
              "If possible, please attach the log file above to this email.");
}

TEST_F(IssueReportTest, MailUrlOfEachEdition) {
    use_edition(false);
    const std::string log_ko = "/home/user/.local/state/Purrl/purrl.log";
    // The address goes in as it is, with its "@", while the subject and body are encoded: line
    // feeds become %0A, and only the slashes of the log path stay readable.
    EXPECT_EQ(report_mail_url("purrl-reports@example.com", report_subject("1.2"), report_body("1.2", log_ko)),
              "mailto:purrl-reports@example.com"
              "?subject=%5BPurrl%201.2%5D%20%EC%98%A4%EB%A5%98%20%EC%A0%9C%EB%B3%B4"
              "&body=%EC%96%B4%EB%96%A4%20%EB%AC%B8%EC%A0%9C%EA%B0%80%20"
              "%EB%B0%9C%EC%83%9D%ED%96%88%EB%8A%94%EC%A7%80%20"
              "%EC%A0%81%EC%96%B4%20%EC%A3%BC%EC%84%B8%EC%9A%94.%0A%0APurrl%20%EB%B2%84%EC%A0%84%3A%201.2%0A"
              "%EB%A1%9C%EA%B7%B8%20%ED%8C%8C%EC%9D%BC%3A%20/home/user/.local/state/Purrl/purrl.log%0A%0A"
              "%EA%B0%80%EB%8A%A5%ED%95%98%EB%A9%B4%20%EC%9C%84%20%EB%A1%9C%EA%B7%B8%20%ED%8C%8C%EC%9D%BC%EC%9D%84%20"
              "%EC%9D%B4%20%EB%A9%94%EC%9D%BC%EC%97%90%20%EC%B2%A8%EB%B6%80%ED%95%B4%20%EC%A3%BC%EC%84%B8%EC%9A%94.");

    use_edition(true);
    const std::string log_en = "/home/user/.local/state/Purrl-English/purrl.log";
    EXPECT_EQ(report_mail_url("purrl-reports@example.com", report_subject("1.2"), report_body("1.2", log_en)),
              "mailto:purrl-reports@example.com"
              "?subject=%5BPurrl%201.2%5D%20Issue%20Report"
              "&body=Please%20describe%20what%20went%20wrong.%0A%0APurrl%20version%3A%201.2%0A"
              "Log%20file%3A%20/home/user/.local/state/Purrl-English/purrl.log%0A%0A"
              "If%20possible%2C%20please%20attach%20the%20log%20file%20above%20to%20this%20email.");
}

// Whatever the texts hold, the URL has exactly one subject and one body, and both decode back whole.
TEST_F(IssueReportTest, NastyTextsCannotEndTheSubjectOrBodyEarly) {
    // These hold what could break the URL: spaces and Hangul, the separators "&", "=", "?" and
    // "#", a literal "%0A" that must not come back as a line feed, and real control characters.
    const std::vector<std::string> texts = {
        "/Users/김 철수/Library/Logs/Purrl/purrl.log",
        "/tmp/a&body=x?subject=y#frag/purrl.log",
        "/tmp/100% cat+dog/%0A/purrl.log",
        "line\r\nbreak\ttab",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const std::string url = report_mail_url("someone@example.com", "[Purrl 1.2] " + text, text);
        const std::string prefix = "mailto:someone@example.com?subject=";
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test.
        ASSERT_EQ(url.rfind(prefix, 0), 0u);
        const std::string query = url.substr(prefix.size());
        ASSERT_EQ(query.find('?'), std::string::npos);
        ASSERT_EQ(query.find('#'), std::string::npos);
        // A "&body=" inside the text is written as %26body%3D, so the first plain one found here
        // is the real border between subject and body.
        const auto amp = query.find("&body=");
        // Has to stop the test here: with no match, the amp + 6 below would wrap round to 5 and
        // cut at a meaningless place.
        ASSERT_NE(amp, std::string::npos);
        EXPECT_EQ(query.find('&', amp + 1), std::string::npos);
        EXPECT_EQ(percent_decode(query.substr(0, amp)), "[Purrl 1.2] " + text);
        // The 6 is the length of "&body=".
        EXPECT_EQ(percent_decode(query.substr(amp + 6)), text);
    }
}

}  // namespace
}  // namespace purrl
