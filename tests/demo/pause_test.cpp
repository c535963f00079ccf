// Pause and continue, by key and by menu command: the animation stands still while frames
// go on being drawn, and the "Pause" item of the 3D menus carries the check mark.
#include "menus/menus.h"
#include "tests/demo/demo_fixture.h"

namespace {

// The "Pause" item of the 3D menus; fails the test when no menu has one.
const Menu3DItem* PauseItem()
{
    for (int m = 0; m < nMenus3D; m++)
        for (int i = 0; i < pnMenuItems3D[m]; i++)
            if (pMenus3D[m].pItems[i].dwCommand == IDM_PAUSE)
                return &pMenus3D[m].pItems[i];
    ADD_FAILURE() << "no 3D menu item for the pause command";
    return nullptr;
}

struct Moment {
    int nFrames;         // frames presented
    int bChecked = -1;   // check mark of the pause item
    DWORD dwPaused = 0;  // paused bit
    float fTime = -1;
};

struct PauseCase {
    const char* szName;
    const char* szScript;  // --input items: pause at frame 10, continue at 20
    bool bCommands;        // post the two menu commands at those frames instead
};

void PrintTo(const PauseCase& c, std::ostream* os)
{
    *os << c.szName;
}

class DemoPauseTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(DemoPauseTest, PauseChecksAndFreezesContinueUnchecksAndResumes)
{
    const PauseCase c = GetParam();
    StartDemoPlatform(c.bCommands ? std::vector<std::string>{}
                                  : std::vector<std::string>{std::string("--input=") + c.szScript});
    if (c.bCommands) {
        AfterFrames(10, [] { PostMessageA(D3DFE.hWnd, WM_COMMAND, IDM_PAUSE, 0); });
        AfterFrames(20, [] { PostMessageA(D3DFE.hWnd, WM_COMMAND, IDM_CONTINUE, 0); });
    }
    Moment moments[] = {{8}, {13}, {18}, {23}, {28}};
    for (Moment& m : moments)
        AfterFrames(m.nFrames, [&m] {
            const Menu3DItem* pItem = PauseItem();
            m.bChecked = pItem ? pItem->bChecked : -1;
            m.dwPaused = dwDemoFlags & LUMAVANE_FLAG_PAUSED;
            m.fTime = fTime;
        });
    ASSERT_EQ(RunDemo("-AUTOKILL_TIME=30"), D3DFE_AUTOKILL_EXIT_CODE);

    const auto& [before, paused, stillPaused, continued, later] = moments;
    EXPECT_EQ(before.bChecked, 0);
    EXPECT_EQ(before.dwPaused, 0u);
    EXPECT_EQ(paused.bChecked, 1);
    EXPECT_EQ(paused.dwPaused, LUMAVANE_FLAG_PAUSED);
    EXPECT_EQ(stillPaused.fTime, paused.fTime);
    EXPECT_EQ(continued.bChecked, 0);
    EXPECT_EQ(continued.dwPaused, 0u);
    EXPECT_GT(later.fTime, continued.fTime);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DemoPauseTest,
                         ::testing::Values(PauseCase{"Keys", "10:SPACE,20:RETURN", false},
                                           PauseCase{"Commands", "", true}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) {
                             return info.param.szName;
                         });

}  // namespace
