// The default display model and the desktop image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "testkit/testkit_video.h"
#include "video/screen.h"

namespace {

// Flattens a mode list into one string, so a single comparison covers its order, sizes and depths.
// The refresh rate is written where it differs from 60: {640, 480, 16, 75} gives "640x480x16@75 ".
// The space after the last mode is kept, so expected strings end in one too.
std::string modes_text(const MachineDesktop& desktop)
{
    std::string text;
    for (const MachineDisplayMode& m : desktop.modes) {
        text += std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
                std::to_string(m.bitsPerPixel);
        if (m.refreshHz != 60)
            text += "@" + std::to_string(m.refreshHz);
        text += " ";
    }
    return text;
}

} // namespace

TEST(VideoMachine, DefaultModesAreTheCurrentOneThenTheSizesThatFit)
{
    struct Case {
        uint32_t w, h, bpp;
        const char* expected;
    };
    // A size is listed when both its sides fit. On 1366 x 768, 1152 x 864 is left out because 864
    // > 768, while 1280 x 720 stays. The current mode comes first and is not repeated later; 320 x
    // 200 has room for no other.
    const Case cases[] = {
        {1024, 768, 32,
         "1024x768x32 640x480x16 640x480x32 800x600x16 800x600x32 1024x768x16 "},
        {1366, 768, 32,
         "1366x768x32 640x480x16 640x480x32 800x600x16 800x600x32 1024x768x16 1024x768x32 "
         "1280x720x16 1280x720x32 "},
        {640, 480, 16, "640x480x16 640x480x32 "},
        {1920, 1200, 24,
         "1920x1200x24 640x480x16 640x480x32 800x600x16 800x600x32 1024x768x16 1024x768x32 "
         "1152x864x16 1152x864x32 1280x720x16 1280x720x32 1280x1024x16 1280x1024x32 "
         "1600x1200x16 1600x1200x32 1920x1080x16 1920x1080x32 "},
        {320, 200, 8, "320x200x8 "},
    };
    for (const Case& c : cases) {
        MachineDesktop desktop;
        desktop.width = c.w;
        desktop.height = c.h;
        desktop.bitsPerPixel = c.bpp;
        desktop.modes.push_back({1, 1, 1, 1});   // replaced, not appended to
        machine_default_desktop_modes(desktop);
        EXPECT_EQ(modes_text(desktop), c.expected);
    }
}

TEST(VideoMachine, DefaultMachineHasTheDesktopAndTheAdapters)
{
    const Machine m = machine_default(800, 600, 16);
    EXPECT_EQ(m.desktop.width, 800u);
    EXPECT_EQ(m.desktop.height, 600u);
    EXPECT_EQ(m.desktop.bitsPerPixel, 16u);
    EXPECT_EQ(modes_text(m.desktop), "800x600x16 640x480x16 640x480x32 800x600x32 ");
    EXPECT_FALSE(m.d3d.adapters.empty());

    // Before any start-up, the process runs on the headless default.
    EXPECT_EQ(machine().desktop.width, 1024u);
    EXPECT_EQ(machine().desktop.height, 768u);
    EXPECT_EQ(machine().desktop.bitsPerPixel, 32u);
}

TEST(VideoMachine, DesktopImageFollowsTheDesktopSize)
{
    DesktopImage& image = desktop_image();
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 768);
    ASSERT_EQ(image.pixels.size(), 1024u * 768u);
    // Sampled rather than written as a constant, so the test holds whatever the background colour
    // is.
    const uint32_t background = image.pixels[0];
    image.pixels[5] = 0x00ABCDEF;
    EXPECT_EQ(desktop_image().pixels[5], 0x00ABCDEFu);   // kept while the size stays

    // Nothing announces the new size; the next desktop_image() call picks it up.
    machine().desktop.width = 320;
    machine().desktop.height = 200;
    const DesktopImage& resized = desktop_image();
    EXPECT_EQ(resized.width, 320);
    EXPECT_EQ(resized.height, 200);
    ASSERT_EQ(resized.pixels.size(), 320u * 200u);
    // The marker put in pixel 5 is gone, so a resize repaints the image instead of keeping old
    // contents.
    EXPECT_EQ(resized.pixels[5], background);
}

TEST(VideoMachine, ShowRectShowsTheWindowsPartOfTheDesktop)
{
    // The size must be set before desktop_image() is called, because the loop below indexes with a
    // fixed row length of 8.
    machine().desktop.width = 8;
    machine().desktop.height = 4;
    DesktopImage& image = desktop_image();
    const uint32_t background = image.pixels[0];
    // The high hex digit of a pixel is its row and the low one its column, so a value tells where
    // it came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.pixels[y * 8 + x] = uint32_t(y * 16 + x);

    TestkitFrame frame;
    // Writing pixels shows nothing by itself; a frame appears with desktop_show_rect().
    EXPECT_FALSE(testkit_last_frame(frame));

    desktop_show_rect(2, 1, 3, 2);
    ASSERT_TRUE(testkit_last_frame(frame));
    ASSERT_EQ(frame.width, 3);
    ASSERT_EQ(frame.height, 2);
    EXPECT_EQ(frame.at(0, 0), 0x12u);
    // Frame (2, 1) is desktop (2 + 2, 1 + 1) = (4, 2), and 2 * 16 + 4 = 0x24.
    EXPECT_EQ(frame.at(2, 1), 0x24u);

    // A window hanging over the top-left and right edges: off-desktop pixels show the
    // desktop's background, the rest the desktop's pixels.
    desktop_show_rect(-1, -1, 10, 3);
    ASSERT_TRUE(testkit_last_frame(frame));
    ASSERT_EQ(frame.width, 10);
    ASSERT_EQ(frame.height, 3);
    EXPECT_EQ(frame.at(0, 0), background);
    EXPECT_EQ(frame.at(5, 0), background);
    EXPECT_EQ(frame.at(0, 1), background);
    EXPECT_EQ(frame.at(1, 1), 0x00u);
    // Frame (8, 2) is desktop (7, 1), the last column; one further right is already off the
    // desktop.
    EXPECT_EQ(frame.at(8, 2), 0x17u);
    EXPECT_EQ(frame.at(9, 2), background);

    // Wholly off the desktop: only background, and nothing out of bounds.
    desktop_show_rect(100, 100, 2, 2);
    ASSERT_TRUE(testkit_last_frame(frame));
    EXPECT_EQ(frame.at(1, 1), background);
}
