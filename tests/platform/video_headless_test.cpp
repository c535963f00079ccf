// The headless backend: message boxes answered by policy, frames kept in memory.
#include <gtest/gtest.h>

#include "testkit/testkit_video.h"
#include "video/backend.h"
#include "video/headless/headless.h"
#include "win32/win32.h"

// Drives the backend that video() returns by default through its function table, and checks how it
// answers message boxes, how it stores a presented frame and what it records of window calls.
// Results are read from headless_state(), a reference that can be held across calls and shows the
// changes they make. The answer policy and the frame counter are shared state, so the policy is
// set before a box is opened and the counter is compared with its earlier value.
TEST(VideoHeadless, IsTheBackendUntilAnotherIsChosen)
{
    EXPECT_STREQ(video().name, "headless");
}

TEST(VideoHeadless, MessageBoxesWriteOneLineAndAnswerByPolicy)
{
    struct Case {
        int policy;
        uint32_t style;
        const char* caption;
        const char* text;
        int answer;
        const char* line;
    };
    const Case cases[] = {
        {IDOK, MB_OK | MB_ICONERROR, "Lumavane", "Device lost", IDOK,
         "[MessageBox] Lumavane: Device lost -> IDOK\n"},
        {IDOK, MB_OKCANCEL, "Q", "Repair?", IDOK, "[MessageBox] Q: Repair? -> IDOK\n"},
        {IDCANCEL, MB_OKCANCEL | MB_ICONQUESTION, "Q", "Repair?", IDCANCEL,
         "[MessageBox] Q: Repair? -> IDCANCEL\n"},
        // A box with OK alone can only be answered OK.
        {IDCANCEL, MB_OK, "Q", "Note", IDOK, "[MessageBox] Q: Note -> IDOK\n"},
        {IDOK, MB_OK, "T", "two\nlines\n", IDOK, "[MessageBox] T: two\\nlines\\n -> IDOK\n"},
        {IDOK, MB_OK, nullptr, nullptr, IDOK, "[MessageBox] Error:  -> IDOK\n"},
    };
    for (const Case& c : cases) {
        headless_set_answer(c.policy);
        // Capture starts just before the box and ends before the answer is checked, so c.line has
        // to be the whole output, not a part of it.
        testing::internal::CaptureStderr();
        const int answer = video().message_box(c.caption, c.text, c.style);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(answer, c.answer) << c.line;
    }
}

TEST(VideoHeadless, KeepsTheLastFrameInItsOwnFormat)
{
    const uint16_t pixels[] = {0xF800, 0x001F, 0xBEEF,   // third one is row padding
                               0x07E0, 0xFFFF, 0xBEEF};
    // The pitch is in bytes: a row shows 2 pixels but takes 3 x 2 = 6 bytes in memory.
    const VideoFrame frame = {pixels, 2, 2, 6, VIDEO_PIXELS_RGB565};
    const HeadlessState& hl = headless_state();
    const uint32_t shownBefore = hl.framesShown;
    video().show_frame(&frame, true);

    EXPECT_EQ(hl.framesShown, shownBefore + 1);
    // 2 x 2 pixels at 2 bytes each; keeping the padding would give 12.
    EXPECT_EQ(hl.framePixels.size(), 8u);   // rows packed, padding dropped

    TestkitFrame shown;
    ASSERT_TRUE(testkit_last_frame(shown));
    EXPECT_EQ(shown.format, VIDEO_PIXELS_RGB565);
    EXPECT_EQ(shown.pixels, (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF}));
}

TEST(VideoHeadless, RecordsWhatTheWindowWouldShow)
{
    const VideoBackend& v = video();
    ASSERT_TRUE(v.create_window("First", 640, 480));
    v.set_caption("Second");
    v.set_visible(true);
    v.set_fullscreen(true, 800, 600);
    v.show_cursor(false);

    const HeadlessState& hl = headless_state();
    EXPECT_EQ(hl.caption, "Second");
    // The client size stays apart from the 800 x 600 mode set above.
    EXPECT_EQ(hl.clientWidth, 640);
    EXPECT_TRUE(hl.visible);
    EXPECT_TRUE(hl.fullscreen);
    EXPECT_EQ(hl.modeWidth, 800);
    EXPECT_FALSE(hl.cursorVisible);

    v.set_fullscreen(false, 0, 0);
    EXPECT_FALSE(hl.fullscreen);
    VideoEvent event;
    EXPECT_FALSE(v.poll_event(&event));
}
