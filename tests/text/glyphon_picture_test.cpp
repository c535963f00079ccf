// A titled text window and a printed line drawn at 640 x 480 on the reference device,
// compared with a reference picture that was inspected by eye when it was made. Set
// GLYPHON_WRITE_REFERENCE=1 to write the reference again. On a mismatch the test writes
// the pictures it compared into its working directory.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "glyphon_device.h"

namespace {

// The part of the frame that holds the window and the line; the rest must be background.
constexpr int kRegionW = 512;
constexpr int kRegionH = 320;
constexpr D3DCOLOR kBackground = 0xFF203040;
const std::string kReference = std::string(GLYPHON_TEST_DATA_DIR) + "/glyphon_picture.ppm";

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;   // rows top to bottom
};

Picture Crop(const TestkitFrame& frame)
{
    Picture p{kRegionW, kRegionH, std::vector<uint8_t>(size_t(kRegionW) * kRegionH * 3)};
    for (int y = 0; y < kRegionH; ++y)
        for (int x = 0; x < kRegionW; ++x)
            for (int c = 0; c < 3; ++c)
                p.rgb[(size_t(y) * kRegionW + x) * 3 + c] = uint8_t(frame.at(x, y) >> (16 - 8 * c));
    return p;
}

bool WritePpm(const std::string& path, const Picture& p)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
    return bool(out);
}

bool ReadPpm(const std::string& path, Picture& p)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    if (!in || magic != "P6" || maxval != 255)
        return false;
    p.rgb.resize(size_t(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
    return bool(in);
}

using GlyphonPicture = GlyphonDeviceTest;

TEST_F(GlyphonPicture, TitledWindowAndPrintedLine)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    int n = GlyphonCreateTextWindow(5, 5, 40, "Glyphon window",
                                    "The quick brown fox jumps\nover the lazy dog 0123456789\n"
                                    "Signs: $ % @ ( ) 50% #1");
    ASSERT_GT(n, 0);
    Frame(kBackground, [&] {
        GlyphonDisplayWindow(n);
        GlyphonPrint(5, 55, 1.0f, 0xFFFFFF00, "Printed line %d", 42);
        GlyphonPrint(5, 61, 0.8f, 0xFF80FF80, "Arrows \x01\x02 boxes \x03\x04 marks $%%@");
        GlyphonPrint(45, 5, -1.0f, 0xFFFFFFFF, "Small font: Ag 0123 $%%@ \x01\x02\x03\x04");
    });
    TestkitFrame frame;
    ASSERT_TRUE(testkit_last_frame(frame));
    ASSERT_EQ(frame.width, int(kWidth));
    ASSERT_EQ(frame.height, int(kHeight));

    // Where the Parts place things: the window from (32, 24), its title bar 30.1 units
    // high, the yellow line at (32, 264) one line of 27 units high.
    const TextWindow& w = TextWindows[n];
    const uint32_t bg = kBackground & 0xFFFFFF;
    for (int y = 0; y < int(kHeight); y += 3) {
        for (int x = 0; x < int(kWidth); x += 3) {
            if (x >= kRegionW || y >= kRegionH) {
                ASSERT_EQ(frame.at(x, y), bg) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(frame.at(31, 40), bg);                               // left of the window
    EXPECT_NE(frame.at(40, 40), bg);                               // the title bar
    EXPECT_NE(frame.at(40, int(24 + 30.1f + w.fHeight) - 3), bg);  // the body's bottom edge
    EXPECT_EQ(frame.at(40, int(24 + 30.1f + w.fHeight) + 2), bg);  // below the window
    int nYellow = 0, nYellowOutside = 0;
    const float fLineRight = 32 + GlyphonMeasureString(1.0f, "Printed line 42");
    for (int y = 250; y < 292; ++y) {
        for (int x = 0; x < kRegionW; ++x) {
            uint32_t p = frame.at(x, y);
            bool yellow = (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0 && (p & 0xFF) < 0x80;
            bool inside = x >= 32 && x <= fLineRight + 1 && y >= 264 && y <= 264 + 27;
            (inside ? nYellow : nYellowOutside) += yellow;
        }
    }
    EXPECT_GT(nYellow, 300);
    EXPECT_EQ(nYellowOutside, 0);

    Picture actual = Crop(frame);
    if (std::getenv("GLYPHON_WRITE_REFERENCE")) {
        ASSERT_TRUE(WritePpm(kReference, actual));
        GTEST_SKIP() << "reference written to " << kReference;
    }
    Picture expected;
    ASSERT_TRUE(ReadPpm(kReference, expected)) << kReference;
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    // Small differences of rounding are tolerated; a moved or missing glyph is not.
    int nDifferent = 0;
    for (size_t i = 0; i < actual.rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(actual.rgb[i + c]) - int(expected.rgb[i + c])));
        nDifferent += d > 24;
    }
    if (nDifferent > 20) {
        WritePpm("glyphon_picture_actual.ppm", actual);
        WritePpm("glyphon_picture_expected.ppm", expected);
    }
    EXPECT_LE(nDifferent, 20)
        << "pictures written: glyphon_picture_actual.ppm, glyphon_picture_expected.ppm";
}

}   // namespace
