// What happens to failures that reach the top: the two CRITICAL records of a failed run, the one
// record of anything else that nothing catches, and failures escaping desktop callbacks.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/process/callback_guard.h"
#include "startup/constants.h"
#include "startup/failure.h"
#include "startup/log.h"
#include "startup/start.h"
#include "tests/support/temp_folder.h"

namespace purrl::testing {
namespace {

// Lets a failure leave the process's top the way it leaves main: the runtime ends the process through
// the terminate handler, with the failure still current.
template <class Body>
void escape_to_the_top(Body body) {
    try {
        body();
    } catch (...) {
        // Terminating inside the handler keeps the exception current, so the terminate handler can
        // still read it. If it were thrown on instead, the death test would catch it and the
        // process would not end this way.
        std::terminate();
    }
}

// The constants, the log and the callback reporter belong to the whole process, so each test
// chooses its edition or reporter itself, and TearDown() clears the log and the reporter for the
// next one.
class ProcessFailures : public ::testing::Test {
protected:
    void use_edition(bool english) {
        Constants c;
        c.IS_ENGLISH = english;
        c.APP_VERSION = "1.2";
        // The log lies two folders down in the temporary folder, and the tests do not create those
        // folders themselves.
        c.LOG_DIRECTORY = folder / "deep/logs";
        c.LOG_PATH = c.LOG_DIRECTORY / "purrl.log";
        set_constants(c);
    }
    // This runs before the members are destroyed, so the log is closed before its folder goes. The
    // reporter must go as well, because it holds references to a test's local variables.
    void TearDown() override {
        log::close();
        platform::set_callback_failure_reporter(nullptr);
    }
    std::string log_text() const { return read_file(constants().LOG_PATH); }

    TempFolder folder;
};

TEST_F(ProcessFailures, LoggingStartsWithTheStartRecordInEachEdition) {
    for (const bool english : {false, true}) {
        use_edition(english);
        configure_logging();
        // Closing the log makes the second round open the same file again, which is what shows
        // whether old records survive.
        log::close();
    }
    const std::string text = log_text();
    const auto korean = text.find(" INFO Purrl 1.2 시작\n");
    const auto english = text.find(" INFO Purrl 1.2 started\n");
    ASSERT_NE(korean, std::string::npos);
    ASSERT_NE(english, std::string::npos);
    EXPECT_LT(korean, english);  // appended, never truncated
}

TEST_F(ProcessFailures, AFailedRunLeavesTwoCriticalRecordsAndAFailureStatus) {
    use_edition(true);
    // The block runs in a child process, so its log settings do not reach this one; the log file
    // is what carries the result back. An exit with status 1 also shows that the process did not
    // end by the abort signal that terminate raises by default.
    EXPECT_EXIT(
        {
            configure_logging();
            escape_to_the_top([] {
                // The failure comes from making the platform, inside main_loop(), which records it
                // and lets it go on to the top, where it is recorded again.
                main_loop([]() -> std::unique_ptr<platform::Platform> { throw Failure("no application today"); });
            });
        },
        ::testing::ExitedWithCode(1), "");
    const std::string text = log_text();
    const auto first = text.find(" CRITICAL Purrl failed to start\n");
    const auto second = text.find(" CRITICAL Unhandled exception\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_NE(text.find("no application today", first), std::string::npos);
    // The search starts at the second record, so the text in the first one cannot satisfy it.
    EXPECT_NE(text.find("no application today", second), std::string::npos);
}

TEST_F(ProcessFailures, AnythingElseThatNothingCatchesLeavesOneCriticalRecord) {
    use_edition(false);
    EXPECT_EXIT(
        {
            configure_logging();
            escape_to_the_top([] { throw std::runtime_error("lost in step five"); });
        },
        ::testing::ExitedWithCode(1), "");
    const std::string text = log_text();
    EXPECT_NE(text.find(" CRITICAL 처리되지 않은 예외\nstd::runtime_error: lost in step five"), std::string::npos) << text;
    // The failure never passed through main_loop(), so the record of a failed start must be
    // missing.
    EXPECT_EQ(text.find("Purrl 실행 실패"), std::string::npos);
}

TEST_F(ProcessFailures, AFailureEscapingACallbackIsReportedAndTheLoopGoesOn) {
    std::vector<std::string> reported;
    platform::set_callback_failure_reporter(
        [&](std::exception_ptr failure) { reported.push_back(describe_failure(failure)); });
    bool later_ran = false;
    // The callback runs within deliver(), and its failure goes to the reporter instead of to the
    // caller; otherwise the exception would end the test here and the next callback would not run.
    platform::deliver([] { throw Failure("a menu item tripped"); });
    platform::deliver([&] { later_ran = true; });
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("a menu item tripped"), std::string::npos);
    EXPECT_NE(reported[0].find("Stack trace"), std::string::npos);
    EXPECT_TRUE(later_ran);
}

}  // namespace
}  // namespace purrl::testing
