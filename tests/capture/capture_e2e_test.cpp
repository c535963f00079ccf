// End to end: the sample application run headless captures its fifth frame into a
// capture directory given on the command line, and the capture shows its text line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

TEST(CaptureEndToEnd, SampleCapturesItsFrameWithTheTextLine)
{
    char tmpl[] = "/tmp/capture_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_EQ(mkdir((dir + "/shots").c_str(), 0755), 0);
    const std::string command = "cd " + dir + " && " + SAMPLE_PROGRAM +
        " --headless --frame-time=16 -AUTOKILL_TIME=10 -CAPTURE=5 -CAPTURE_DIR=shots 2> run.log";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));

    std::ifstream in(dir + "/shots/Screen0000.bmp", std::ios::binary);
    std::vector<uint8_t> bmp(std::istreambuf_iterator<char>(in), {});
    ASSERT_GE(bmp.size(), 54u) << "no capture; see " << dir << "/run.log";
    const uint32_t W = U32(bmp, 18), H = U32(bmp, 22);
    ASSERT_EQ(bmp.size(), 54 + H * (3 * W + W % 4));

    // The white text line starts at 2% of the screen across and down, 27 units high.
    const float sx = W / 640.0f, sy = H / 480.0f;
    int nWhite = 0;
    for (int y = int(9.6f * sy); y < int(36.6f * sy); ++y) {
        for (int x = int(12.8f * sx); x < int(300 * sx); ++x) {
            const size_t at = 54 + (H - 1 - y) * (3 * W + W % 4) + 3 * x;
            nWhite += bmp[at] > 0xD0 && bmp[at + 1] > 0xD0 && bmp[at + 2] > 0xD0;
        }
    }
    EXPECT_GT(nWhite, 200) << "capture kept in " << dir;
    if (nWhite > 200)
        std::system(("rm -rf " + dir).c_str());
}

}   // namespace
