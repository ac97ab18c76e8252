// The error discipline: frames, raising, the consistency-check report, the
// uncaught-error report, and the message pair.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/cp866.h"
#include "platform/pc.h"
#include "base/errors.h"
#include "base/settings.h"
#include "base/messages.h"
#include "shell/program_reset.h"

namespace {

// Runs each test between two calls of program_reset(), so every body starts with no error frame.
// error_depth() is the index of the innermost frame: -1 with none, 0 with one, 29 with thirty.
class Errors : public ::testing::Test {
protected:
    void SetUp() override {
        program_reset();
        // A fatal failure in SetUp makes googletest skip the test body, whose depth checks all
        // count from -1.
        ASSERT_EQ(error_depth(), -1) << "a frame was left behind";
    }
    void TearDown() override {
        program_reset();
        EXPECT_EQ(error_depth(), -1);
    }
};

TEST_F(Errors, PickMessageFollowsTheLanguage) {
    const char* ru = CP866("Нет");
    settings.message_language = 1;
    // Compares addresses, not text: the very pointer passed in must come back. The English check
    // compares text, since two equal literals need not share an address.
    EXPECT_EQ(pick_message(ru, "No"), ru);
    settings.message_language = 0;
    EXPECT_STREQ(pick_message(ru, "No"), "No");
    settings.message_language = -3;   // any nonzero value means Russian
    EXPECT_EQ(pick_message(ru, "No"), ru);
}

TEST_F(Errors, RaiseResumesAtTheInnermostFrame) {
    std::string trail;
    try {
        ErrorFrame outer;
        EXPECT_EQ(error_depth(), 0);
        try {
            ErrorFrame inner;
            EXPECT_EQ(error_frames_in_use(), 2);
            raise_error(808);
            trail += "not here;";
        } catch (const ErrorRaised& e) {
            EXPECT_EQ(e.code, 808);
            // Unwinding destroys `inner` before the handler runs, so only `outer`, at index 0, is
            // left.
            EXPECT_EQ(error_depth(), 0);    // the inner frame is consumed
            trail += "inner;";
        }
        raise_error_unless(true, 5);
        trail += "goes on;";
        raise_error_unless(false, 7);
        trail += "not here;";
    } catch (const ErrorRaised& e) {
        EXPECT_EQ(e.code, 7);
        trail += "outer";
    }
    // The trail proves the order: neither "not here;" was reached, and a true condition raised
    // nothing.
    EXPECT_EQ(trail, "inner;goes on;outer");
}

// A frame left by the normal way out pops itself, and so does a frame an
// error passes through on its way to an outer one.
TEST_F(Errors, FramesPopOnEveryWayOut) {
    {
        ErrorFrame f;
        EXPECT_EQ(error_depth(), 0);
    }
    EXPECT_EQ(error_depth(), -1);
    int code = 0;
    try {
        ErrorFrame outer;
        {
            ErrorFrame passed;
            ErrorFrame passed_too;
            EXPECT_EQ(error_depth(), 2);
            // Raised at depth 2 with no handler in the inner block, so both inner frames must go
            // before the outer handler gets code 1.
            raise_error(1);
        }
    } catch (const ErrorRaised& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 1);
    // Frames pushed by hand inside a scoped one go with it.
    {
        ErrorFrame f;
        error_frame_push();
        error_frame_push();
        EXPECT_EQ(error_depth(), 2);
        // Removes only one of the two hand-pushed frames; the other is still there when `f` is
        // destroyed, and the depth must still return to -1.
        error_frame_pop();
        EXPECT_EQ(error_depth(), 1);
    }
    EXPECT_EQ(error_depth(), -1);
}

// Thirty frames may exist; pushing one more is an internal error that goes
// to the thirtieth.
TEST_F(Errors, AtMostThirtyFrames) {
    settings.message_language = 0;
    int depth_seen = 0;
    int code = 0;
    std::string report;
    // Each level pushes one frame and recurses: levels 0 to 29 fill the stack, and level 30 tries
    // the 31st.
    std::function<void(int)> nest = [&](int level) {
        if (level == ERROR_FRAMES_MAX) {
            // The failed check waits for a key, so one must be queued before the push.
            bios_key_push(Keystroke{28, 13, 0});
            testing::internal::CaptureStderr();
            ErrorFrame one_too_many;
            ADD_FAILURE() << "a 31st frame was pushed";
            return;
        }
        try {
            ErrorFrame f;
            depth_seen = error_depth();
            nest(level + 1);
        } catch (const ErrorRaised& e) {
            // Level 29 holds the thirtieth frame and must be the first to catch. Its own frame is
            // already gone, which leaves 29 frames and depth 28. It swallows the error, so the
            // levels below return normally.
            if (level == ERROR_FRAMES_MAX - 1) {
                report = testing::internal::GetCapturedStderr();
                code = e.code;
                EXPECT_EQ(error_depth(), ERROR_FRAMES_MAX - 2);
            } else {
                // An error caught at any other level came too early; rethrowing it lets it leave
                // nest() and fail the test.
                throw;
            }
        }
    };
    nest(0);
    EXPECT_EQ(depth_seen, ERROR_FRAMES_MAX - 1);
    EXPECT_EQ(code, ERR_CHECK);
    EXPECT_NE(report.find("file ER, line"), std::string::npos) << report;
}

// One language setting and the exact stderr text expected under it.
struct Report {
    int16_t language;
    std::string text;
};

TEST_F(Errors, CheckReportsWaitsForAKeyAndUnwinds) {
    const Report cases[] = {
        {0, "\n Sorry, this is a bug in SKRIBAN  \n file KB_MAC, line 567 \n"},
        {1, std::string(CP866("\n Простите, это ошибка СКРИБАНа \n файл KB_MAC, строка 567 \n"))},
    };
    for (const Report& c : cases) {
        settings.message_language = c.language;
        bios_key_push(Keystroke{30, 'a', 0});
        // The second key shows how many the report takes: 'a' goes to the wait, 'b' must remain.
        // Reading 'b' at the end also empties the queue for the next case.
        bios_key_push(Keystroke{48, 'b', 0});
        testing::internal::CaptureStderr();
        int code = 0;
        try {
            ErrorFrame f;
            check_or_report(true, "KB_MAC", 566);
            check_or_report(false, "KB_MAC", 567);
        } catch (const ErrorRaised& e) {
            code = e.code;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text);
        EXPECT_EQ(code, ERR_CHECK);
        // Exactly one key was taken.
        EXPECT_EQ(bios_key_read().ch, 'b');
    }
}

using ErrorsDeathTest = Errors;

TEST_F(ErrorsDeathTest, UncaughtErrorEndsTheProgram) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
    // pattern covers just the number and the line end; the Cyrillic wording is compared through
    // the format string.
    EXPECT_EXIT(raise_error(7), testing::ExitedWithCode(1), " 7 \n$");
    std::string text(uncaught_error_format());
    EXPECT_EQ(text, CP866("НЕПЕРЕХВАЧЕННАЯ ОШИБКА %d \n"));
}

TEST_F(ErrorsDeathTest, FailedCheckWithoutAFrameEndsSilently) {
    // With no frame to unwind to, stderr must stay empty, unlike the framed case above, which
    // prints the report.
    EXPECT_EXIT(check_or_report(false, "TX", 1), testing::ExitedWithCode(1), "^$");
}

TEST_F(ErrorsDeathTest, PoppingAnEmptyStackEndsTheProgram) {
    // SetUp left the depth at -1, so there is no frame to pop.
    EXPECT_EXIT(error_frame_pop(), testing::ExitedWithCode(1), "");
}

}  // namespace
