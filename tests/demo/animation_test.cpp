// The time step and the animation of the triangles.
#include <cmath>
#include <numbers>

#include "demo_scene.h"
#include "tests/demo/demo_fixture.h"

namespace {

struct StepCase {
    const char* szName;
    DWORD dwElapsed;  // ms since the previous step; 0 with bFirst
    bool bFirst;      // no previous step: dwLastTick is 0
    bool bPaused;
    float fStep;  // seconds the animation advances
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.szName;
}

class DemoTimeStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(DemoTimeStepTest, AdvancesByTheElapsedTimeUpToAThirtiethOfASecond)
{
    const StepCase c = GetParam();
    StartDemoPlatform();
    const DWORD dwNow = GetTickCount();
    ASSERT_GT(dwNow, 100000u);
    fTime = 2.5f;
    dwLastTick = c.bFirst ? 0 : dwNow - c.dwElapsed;
    dwDemoFlags = c.bPaused ? LUMAVANE_FLAG_PAUSED : 0;

    LumavaneTimeStep();

    EXPECT_FLOAT_EQ(fTime, 2.5f + c.fStep);
    EXPECT_EQ(dwLastTick, dwNow);  // also while paused, so continuing does not jump
}

INSTANTIATE_TEST_SUITE_P(Steps, DemoTimeStepTest,
                         ::testing::Values(StepCase{"NoTime", 0, false, false, 0.0f},
                                           StepCase{"OneFrame", 16, false, false, 0.016f},
                                           StepCase{"LongestExact", 33, false, false, 0.033f},
                                           StepCase{"ShortestCapped", 34, false, false, 1.0f / 30},
                                           StepCase{"FiveSeconds", 5000, false, false, 1.0f / 30},
                                           StepCase{"FirstFrame", 0, true, false, 1.0f / 30},
                                           StepCase{"Paused", 20, false, true, 0.0f},
                                           StepCase{"PausedLong", 5000, false, true, 0.0f}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return info.param.szName;
                         });

// Corner k of triangle n at time t lies on the ellipse through the screen's edge
// midpoints, at angle t * log10(n) plus 0, 220 or 185 degrees, measured from the bottom
// towards the right.
TEST(DemoAnimation, CornersTurnOnTheEllipseAtLog10Speeds)
{
    const double kDegree = std::numbers::pi / 180.0;
    const double kOffset[3] = {0.0, 220.0 * kDegree, 185.0 * kDegree};
    const float kTimes[] = {0.0f, 1.5f, 97.25f};
    const DWORD kSizes[][2] = {{640, 480}, {800, 600}, {1025, 769}};
    for (const DWORD* size : kSizes) {
        dwViewWidth = size[0];
        dwViewHeight = size[1];
        const double hw = size[0] >> 1, hh = size[1] >> 1;
        for (float t : kTimes) {
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " at " << t << " s");
            fTime = t;
            LumavaneAnimate();
            for (int n = 1; n < LUMAVANE_TRIANGLES; n++) {
                for (int k = 0; k < 3; k++) {
                    const LumavaneVertex& v = TriangleVertices[3 * n + k];
                    const double b = t * std::log10((double)n) + kOffset[k];
                    EXPECT_NEAR(v.x, hw * (1 + std::sin(b)), 1e-3) << "triangle " << n;
                    EXPECT_NEAR(v.y, hh * (1 + std::cos(b)), 1e-3) << "triangle " << n;
                    EXPECT_EQ(v.dwColour, 0xFF0F091Fu);
                }
            }
            // Triangle 0 would turn at log10(0): it sits on one finite point instead.
            for (int k = 0; k < 3; k++) {
                EXPECT_TRUE(std::isfinite(TriangleVertices[k].x));
                EXPECT_TRUE(std::isfinite(TriangleVertices[k].y));
                EXPECT_EQ(TriangleVertices[k].x, TriangleVertices[0].x);
                EXPECT_EQ(TriangleVertices[k].y, TriangleVertices[0].y);
            }
        }
    }
}

// The benchmarks draw the demonstration's scene from their own copy of the corners; it
// must give the program's corners bit for bit, triangle 0 included.
TEST(DemoAnimation, BenchmarkSceneHasTheProgramsCorners)
{
    const float kTimes[] = {0.0f, 1.5f, 97.25f};
    const DWORD kSizes[][2] = {{640, 480}, {1024, 768}, {1025, 769}};
    for (const DWORD* size : kSizes) {
        dwViewWidth = size[0];
        dwViewHeight = size[1];
        for (float t : kTimes) {
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " at " << t << " s");
            fTime = t;
            LumavaneAnimate();
            RasterVertex scene[3 * DEMO_SCENE_TRIANGLES];
            demo_scene_vertices(t, (int)size[0], (int)size[1], scene);
            for (int i = 0; i < 3 * LUMAVANE_TRIANGLES; i++) {
                EXPECT_EQ(scene[i].x, TriangleVertices[i].x) << "vertex " << i;
                EXPECT_EQ(scene[i].y, TriangleVertices[i].y) << "vertex " << i;
            }
        }
    }
}

}  // namespace
