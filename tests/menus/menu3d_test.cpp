// The 3D menus: conversion of the window menu bar into records, their text windows,
// check and enable by command id, the layout and its fades, the drawing of the key hint,
// and the input: keys, pointer regions, activation and hiding.
//
// Index
//   [SECTION] Fixture
//   [SECTION] Model
//   [SECTION] Layout and drawing
//   [SECTION] Keys
//   [SECTION] Pointer
#include <cmath>

#include "menus/menu3d_internal.h"
#include "tests/d3d/shell_fixture.h"
#include "text/glyphon_internal.h"

// [SECTION] Fixture

namespace {

// One entry of a hand-made pop-up: a command, a separator, or a pop-up of its own.
struct Entry {
    const char* szText;  // NULL: separator
    UINT uId;
    UINT uFlags = 0;                // MF_GRAYED, MF_CHECKED
    std::vector<Entry> popup = {};  // non-empty, or bPopup: a pop-up
    bool bPopup = false;
};

HMENU MakePopup(const std::vector<Entry>& entries)
{
    HMENU hMenu = CreatePopupMenu();
    for (const Entry& e : entries) {
        if (e.szText == NULL)
            AppendMenuA(hMenu, MF_SEPARATOR, 0, NULL);
        else if (e.bPopup || !e.popup.empty())
            AppendMenuA(hMenu, MF_POPUP, (UINT_PTR)MakePopup(e.popup), e.szText);
        else
            AppendMenuA(hMenu, MF_STRING | e.uFlags, e.uId, e.szText);
    }
    return hMenu;
}

Entry Sep()
{
    return Entry{NULL, 0};
}

Entry Popup(const char* szText, std::vector<Entry> items)
{
    return Entry{szText, 0, 0, std::move(items), true};
}

HMENU MakeBar(const std::vector<Entry>& popups)
{
    HMENU hBar = CreateMenu();
    for (const Entry& p : popups)
        AppendMenuA(hBar, MF_POPUP, (UINT_PTR)MakePopup(p.popup), p.szText);
    return hBar;
}

// The navigation bar of the key and pointer tests: Zero [a, b, -, Sub > (s0, s1),
// Empty > (), c], One [x], Two [].
std::vector<Entry> NavigationBar()
{
    return {
        Popup("&Zero", {{"&a", 501},
                        {"&b", 502},
                        Sep(),
                        Popup("&Sub", {{"s&0", 511}, {"s&1", 512, MF_GRAYED}}),
                        Popup("&Empty", {}),
                        {"&c", 503}}),
        Popup("&One", {{"&x", 521}}),
        Popup("&Two", {}),
    };
}

class Menu3DTest : public ShellTest {
  protected:
    void TearDown() override
    {
        D3DFERelease3DMenus();
        D3DFEFree3DMenus();
        GlyphonDeleteAllWindows();
        dwPopupAlpha3D = 0;
        dwSubPopupAlpha3D = 0x20000000;
        bMenus3DVisible = 1;
    }

    // Starts the shell in window mode with 3D menus and converts this bar.
    void Convert(const std::vector<Entry>& bar)
    {
        Start();
        D3DFE.b3DMenus = 1;
        D3DFE.hMainMenu = MakeBar(bar);
        ASSERT_EQ(D3DFEConvertTo3DMenus(), 1);
        ASSERT_EQ(D3DFECreate3DMenus(), 1);
    }

    // Converts the bar and lays it out once, so the titles have their widths.
    void Layout(const std::vector<Entry>& bar)
    {
        Convert(bar);
        D3DFEUpdate3DMenus();
    }

    static std::string WindowText(int nWindow)
    {
        const TextWindow* pWin = GlyphonWindowRecord(nWindow);
        return pWin && pWin->pszText ? pWin->pszText : "";
    }

    // The interaction state in one line: "m0 i2 s-1 sub0 bar1".
    static std::string State()
    {
        return "m" + std::to_string(nMenu3D) + " i" + std::to_string(nItem3D) + " s" +
               std::to_string(nSubItem3D) + " sub" + std::to_string(bSubMenu3DActive) + " bar" +
               std::to_string(bBar3DActive);
    }

    // The highlighted elements as the records show them, in the same form as State().
    static std::string Highlights()
    {
        int m = -1, i = -1, s = -1;
        for (int a = 0; a < nMenus3D; a++) {
            if (!pMenus3D[a].bSelected)
                continue;
            m = a;
            for (int k = 0; k < pnMenuItems3D[a]; k++) {
                if (!pMenus3D[a].pItems[k].bSelected)
                    continue;
                i = k;
                int nSub;
                const Menu3D* pSub = D3DFE3DSubMenu(&pMenus3D[a].pItems[k], &nSub);
                for (int j = 0; pSub && j < nSub; j++)
                    if (pSub->pItems[j].bSelected)
                        s = j;
            }
        }
        return "m" + std::to_string(m) + " i" + std::to_string(i) + " s" + std::to_string(s);
    }

    static void MouseAt(UINT uMsg, float x, float y)
    {
        fMouseX3D = x;
        fMouseY3D = y;
        D3DFE3DMenuMouse(uMsg);
    }

    // The messages posted to the shell window so far, taken off the queue.
    static std::vector<MSG> Posted()
    {
        std::vector<MSG> out;
        MSG msg;
        while (PeekMessageA(&msg, D3DFE.hWnd, 0, 0, PM_REMOVE))
            if (msg.message == WM_COMMAND || msg.message == WM_KEYDOWN)
                out.push_back(msg);
        return out;
    }
};

}  // namespace

// [SECTION] Model

TEST_F(Menu3DTest, ConvertsItemsSeparatorsAndOneLevelOfSubMenus)
{
    std::vector<Entry> eight;
    for (UINT k = 0; k < 8; k++)
        eight.push_back({"Recent", 40301 + k});
    eight.insert(eight.begin(), Sep());  // a leading separator is dropped
    eight.push_back(Popup("&More", {{"Deeper", 40399}}));
    Convert({
        Popup("&Edit", {{"&Open\tCtrl+O", 40200},
                        Sep(),
                        Sep(),
                        Popup("&Recent", eight),
                        {"&Gray", 40201, MF_GRAYED | MF_CHECKED}}),
        Popup("&Empty", {}),
        Popup("&Lead", {Sep(), {"&Only", 40400}}),
    });

    ASSERT_EQ(nMenus3D, 3);
    ASSERT_EQ(nSubMenus3D, 1);
    EXPECT_EQ(std::vector<int>(pnMenuItems3D, pnMenuItems3D + 3), (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(pnSubMenuItems3D[0], 9);
    EXPECT_STREQ(pMenus3D[0].szText, "Edit");

    const Menu3DItem* edit = pMenus3D[0].pItems;
    EXPECT_STREQ(edit[0].szText, "Open  (Ctrl+O)");
    EXPECT_EQ(edit[0].dwCommand, 40200u);
    EXPECT_EQ(edit[0].bSeparatorAfter, 1);  // two separators in a row give one row
    // A pop-up of nine entries carries the separator bit in its state, yet is a sub-menu.
    EXPECT_STREQ(edit[1].szText, "Recent");
    EXPECT_EQ(edit[1].bSubMenu, 1);
    EXPECT_EQ(edit[1].nSubMenu, 0);
    EXPECT_EQ(edit[1].dwCommand, MENU3D_NO_COMMAND);
    EXPECT_EQ(edit[1].bSeparatorAfter, 0);
    EXPECT_EQ(edit[2].bGrayed, 1);
    EXPECT_EQ(edit[2].bChecked, 1);
    EXPECT_EQ(edit[0].bGrayed + edit[0].bChecked, 0);

    const Menu3DItem* recent = pSubMenus3D[0].pItems;
    EXPECT_EQ(recent[0].dwCommand, 40301u);
    EXPECT_EQ(recent[0].bSeparatorAfter, 0);
    // Only two levels: a pop-up inside a sub-menu is a plain item without a command.
    EXPECT_STREQ(recent[8].szText, "More");
    EXPECT_EQ(recent[8].bSubMenu, 0);
    EXPECT_EQ(recent[8].dwCommand, MENU3D_NO_COMMAND);

    float fWidest = GlyphonGetLength(0.5f, "Open  (Ctrl+O)") + 5.0f;
    EXPECT_FLOAT_EQ(pMenus3D[0].fItemWidth, fWidest);
    EXPECT_FLOAT_EQ(pMenus3D[1].fItemWidth, MENU3D_MIN_ITEM_WIDTH);
    EXPECT_GE(pSubMenus3D[0].fItemWidth, MENU3D_MIN_ITEM_WIDTH);
    EXPECT_EQ(pMenus3D[2].pItems[0].bSeparatorAfter, 0);
    EXPECT_STREQ(pMenus3D[2].pItems[0].szText, "Only");
}

TEST(Menu3DStrip, DropsMnemonicsAndBracketsTheKeyAfterTheTab)
{
    struct Case {
        const char* szIn;
        const char* szOut;
    };
    const Case cases[] = {
        {"&Full Screen\tAlt+Enter", "Full Screen  (Alt+Enter)"},
        {"Pau&se\tSPACE", "Pause  (SPACE)"},
        {"&Devices", "Devices"},
        {"Toggle &Help Window\tF3", "Toggle Help Window  (F3)"},
        {"Key\tCtrl+K then more", "Key  (Ctrl+K)"},  // the text ends at the blank
        {"Tab at the end\t", "Tab at the end  ()"},
        {"&&", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(D3DFEStripMenuText(c.szIn), c.szOut) << c.szIn;

    // Longer inputs than a menu text are cut to the buffer, never past it.
    std::string szLong(300, 'x');
    EXPECT_EQ(strlen(D3DFEStripMenuText(szLong.c_str())), (size_t)MENU3D_TEXT_SIZE - 1);
    std::string szLongKey = "a\t" + std::string(300, 'k');
    EXPECT_EQ(strlen(D3DFEStripMenuText(szLongKey.c_str())), (size_t)MENU3D_TEXT_SIZE - 1);
}

TEST_F(Menu3DTest, EveryElementGetsAHiddenOneLineWindowWithItsText)
{
    Convert(
        {Popup("&Edit", {{"&Open\tCtrl+O", 40200}, Sep(), Popup("&Recent", {{"One", 40301}})})});
    const Menu3D& edit = pMenus3D[0];
    EXPECT_EQ(WindowText(edit.nWindow), "Edit");
    EXPECT_EQ(WindowText(edit.pItems[0].nWindow), "   Open  (Ctrl+O)");
    EXPECT_EQ(WindowText(edit.pItems[1].nWindow), "   Recent $");
    EXPECT_EQ(WindowText(pSubMenus3D[0].pItems[0].nWindow), "   One");
    int nDashes = (int)((edit.fItemWidth - 2.0f) * 1.29f);
    EXPECT_EQ(WindowText(edit.pItems[0].nSeparatorWindow), std::string(nDashes, '-'));

    for (int nWindow :
         {edit.nWindow, edit.pItems[0].nWindow, edit.pItems[0].nSeparatorWindow, nBarWindow3D}) {
        const TextWindow* pWin = GlyphonWindowRecord(nWindow);
        ASSERT_NE(nWindow, 0);
        EXPECT_EQ(pWin->dwFlags & (GLYPHON_WF_BODY | GLYPHON_WF_TITLE), 0u);
        EXPECT_NE(pWin->dwFlags & GLYPHON_WF_PLAIN_FRAME, 0u);
    }

    // Release gives every window back; the bar filler stays for the deletion at exit.
    D3DFERelease3DMenus();
    EXPECT_EQ(GlyphonCreateWindow(1, 1), 1);
    EXPECT_NE(GlyphonWindowRecord(nBarWindow3D)->dwFlags & GLYPHON_WF_IN_USE, 0u);
}

TEST_F(Menu3DTest, CheckAndEnableChangeTheFirstMatchOfEachMenu)
{
    Convert({
        Popup("&A", {{"X", 500}, {"Y", 500}, Popup("&P", {{"V", 500}})}),
        Popup("&B", {{"W", 500}, {"Z", 501}}),
    });
    EXPECT_EQ(D3DFECheck3DMenuItem(500, 1), 1);
    EXPECT_EQ(D3DFEEnable3DMenuItem(500, 1), 1);
    const Menu3DItem* a = pMenus3D[0].pItems;
    const Menu3DItem* b = pMenus3D[1].pItems;
    const Menu3DItem* p = pSubMenus3D[0].pItems;
    EXPECT_EQ((std::vector<int>{a[0].bChecked, a[1].bChecked, b[0].bChecked, p[0].bChecked}),
              (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ((std::vector<int>{a[0].bGrayed, a[1].bGrayed, b[0].bGrayed, p[0].bGrayed}),
              (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(WindowText(a[0].nWindow), "%X");  // '%' is the check-mark glyph
    EXPECT_EQ(WindowText(a[1].nWindow), "   Y");
    // The item opening the sub-menu carries no real id and is never touched.
    EXPECT_EQ(a[2].bChecked + a[2].bGrayed, 0);
    EXPECT_EQ(WindowText(a[2].nWindow), "   P $");

    EXPECT_EQ(D3DFECheck3DMenuItem(500, 0), 1);
    EXPECT_EQ(WindowText(a[0].nWindow), "   X");
    EXPECT_EQ(D3DFECheck3DMenuItem(777, 1), 1);  // no such id: nothing changes
    EXPECT_EQ(D3DFEEnable3DMenuItem(777, 1), 1);
    EXPECT_EQ(b[1].bChecked + b[1].bGrayed, 0);
}

// Every allocation of the conversion can fail: each failure is reported in its words,
// also with error boxes silenced, and what was allocated is freed safely afterwards.
TEST_F(Menu3DTest, AFailedAllocationIsReportedAndTheModelFreedSafely)
{
    Start();
    D3DFE.b3DMenus = 1;
    D3DFE.dwFlags |= PREF_NO_ERROR_BOXES;
    D3DFE.hMainMenu =
        MakeBar({Popup("&A", {{"X", 500}, Popup("&P", {{"V", 500}})}), Popup("&B", {{"W", 500}})});
    const int nAllocations = 4 + 2 + 1;  // four arrays, two item arrays, one sub-menu's
    for (int n = 0; n <= nAllocations; n++) {
        testkit_fail_win32(TESTKIT_HEAP_ALLOC, n, 1);
        size_t nBoxes = testkit_message_boxes().size();
        int nResult = D3DFEConvertTo3DMenus();
        if (n == nAllocations) {
            EXPECT_EQ(nResult, 1);
        } else {
            EXPECT_EQ(nResult, 0) << "allocation " << n;
            EXPECT_EQ(testkit_debug_lines().back(),
                      "Tervane *ERROR* : ConvertTo3DMenus() failed.\n");
            ASSERT_EQ(testkit_message_boxes().size(), nBoxes + 1);
            const TestkitMessageBox box = testkit_message_boxes().back();
            EXPECT_EQ(box.text, "Failed to allocate 3D menu memory\nExiting program");
            EXPECT_EQ(box.style, (UINT)MB_ICONERROR);
            EXPECT_EQ(box.owner, D3DFE.hWnd);
        }
        D3DFERelease3DMenus();
        D3DFEFree3DMenus();
        EXPECT_EQ(nMenus3D + nSubMenus3D, 0);
        EXPECT_EQ(pMenus3D, nullptr);
    }
}

// [SECTION] Layout and drawing

TEST_F(Menu3DTest, RowsStepOverSeparatorsAndASubMenuStartsLevelWithItsParent)
{
    Layout({
        Popup("&File", {{"&a", 1}}),
        Popup("&Edit", {{"&a", 501},
                        {"&b", 502},
                        {"&c", 503},
                        Sep(),
                        {"&d", 504},
                        Popup("&Sub", {{"s0", 511}, Sep(), {"s1", 512}}),
                        {"&e", 505}}),
    });
    D3DFEToggle3DMenuBar();
    D3DFE3DMenuKeyDown(VK_RIGHT);  // Edit, item a
    for (int k = 0; k < 4; k++)
        D3DFE3DMenuKeyDown(VK_DOWN);
    ASSERT_EQ(State(), "m1 i4 s-1 sub0 bar1");
    D3DFEUpdate3DMenus();

    float fTitle0 = GlyphonGetLength(0.5f, "File") + 2.0f;
    EXPECT_FLOAT_EQ(pMenus3D[0].fTitleWidth, fTitle0);
    EXPECT_FLOAT_EQ(D3DFE3DTitleLeft(1), fTitle0);
    const Menu3D& edit = pMenus3D[1];
    auto top = [](int nWindow) { return GlyphonWindowRecord(nWindow)->fPosY / 4.8f; };
    auto left = [](int nWindow) { return GlyphonWindowRecord(nWindow)->fPosX / 6.4f; };
    const float itemTops[] = {5.3f, 10.3f, 15.3f, 25.3f, 30.3f, 35.3f};
    for (int k = 0; k < 6; k++)
        EXPECT_NEAR(top(edit.pItems[k].nWindow), itemTops[k], 1e-4) << "item " << k;
    EXPECT_NEAR(top(edit.pItems[2].nSeparatorWindow), 20.3f, 1e-4);
    EXPECT_NEAR(left(edit.pItems[0].nWindow), fTitle0, 1e-4);

    const Menu3D& sub = pSubMenus3D[0];
    EXPECT_NEAR(top(sub.pItems[0].nWindow), 30.3f, 1e-4);
    EXPECT_NEAR(top(sub.pItems[0].nSeparatorWindow), 35.3f, 1e-4);
    EXPECT_NEAR(top(sub.pItems[1].nWindow), 40.3f, 1e-4);
    EXPECT_NEAR(left(sub.pItems[0].nWindow), fTitle0 + edit.fItemWidth + 0.2f, 1e-4);
    EXPECT_FLOAT_EQ(fBarWidth3D, D3DFE3DTitleLeft(2) * 6.4f);
    EXPECT_NE(GlyphonWindowRecord(sub.pItems[1].nWindow)->dwFlags & GLYPHON_WF_BODY, 0u);
}

TEST_F(Menu3DTest, ColumnsFadeInAtAnyFrameRate)
{
    Layout(NavigationBar());
    struct Case {
        DWORD dwFPS;
        DWORD dwStart;
        int nFrames;  // updates until the alpha is opaque
    };
    const Case cases[] = {
        {60, 0, 22},           // 12 a frame
        {60, 0x20000000, 19},  // the sub-menu's start
        {0, 0, 22},            // no rate measured yet: 12 a frame
        {1000, 0, 255},        // the step would be 0; it stays 1
        {2, 0, 1},             // 255 at once
    };
    for (const Case& c : cases) {
        D3DFE.dwFPS = c.dwFPS;
        dwPopupAlpha3D = c.dwStart;
        int n = 0;
        while (dwPopupAlpha3D != 0xFF000000u && n < 1000) {
            D3DFEUpdate3DMenus();
            n++;
        }
        EXPECT_EQ(n, c.nFrames) << c.dwFPS << " fps from " << c.dwStart;
    }
    // Hidden menus neither fade nor lay out.
    D3DFEToggle3DMenuVisibility();
    dwPopupAlpha3D = 0;
    pMenus3D[0].fTitleWidth = 0;
    D3DFEUpdate3DMenus();
    EXPECT_EQ(dwPopupAlpha3D, 0u);
    EXPECT_EQ(pMenus3D[0].fTitleWidth, 0.0f);
    EXPECT_EQ(D3DFEDisplay3DMenus(), 0);
}

TEST_F(Menu3DTest, ShellStateReachesTheCheckMarksAndGrayedItems)
{
    Start();
    D3DFE.b3DMenus = 1;
    ASSERT_EQ(D3DFEBuildMenus(), 1);
    ASSERT_EQ(D3DFEConvertTo3DMenus(), 1);
    ASSERT_EQ(D3DFECreate3DMenus(), 1);
    auto item = [](DWORD dwCommand) -> const Menu3DItem* {
        for (int i = 0; i < nMenus3D; i++)
            for (int k = 0; k < pnMenuItems3D[i]; k++)
                if (pMenus3D[i].pItems[k].dwCommand == dwCommand)
                    return &pMenus3D[i].pItems[k];
        return nullptr;
    };
    auto checked = [&](DWORD id) { return item(id) && item(id)->bChecked; };
    auto grayed = [&](DWORD id) { return item(id) && item(id)->bGrayed; };

    // A window without depth buffer: buffer counts and depth formats grayed.
    D3DFEUpdate3DMenus();
    EXPECT_TRUE(checked(IDM_ADAPTER_FIRST));
    EXPECT_FALSE(checked(IDM_ADAPTER_FIRST + 1));
    EXPECT_TRUE(checked(IDM_VSYNC));
    EXPECT_TRUE(grayed(IDM_DOUBLE_BUFFER) && grayed(IDM_TRIPLE_BUFFER));
    EXPECT_FALSE(checked(IDM_FULL_SCREEN));
    ASSERT_NE(item(IDM_ZBUFFER_D16), nullptr);
    EXPECT_TRUE(grayed(IDM_ZBUFFER_D16));
    EXPECT_FALSE(checked(IDM_ZBUFFER));

    // Full screen, triple buffering, a depth buffer, the immediate adapter.
    D3DFE.bFullScreen = 1;
    D3DFE.dwBackBufferCount = 2;
    D3DFE.bZBuffer = 1;
    D3DFE.dwDepthFormat = D3DFMT_D16;
    D3DFE.nAdapter = 1;
    D3DFE.nMode = 3;
    D3DFE.bVSync = 0;
    D3DFEUpdate3DMenus();
    EXPECT_FALSE(checked(IDM_ADAPTER_FIRST));
    EXPECT_TRUE(checked(IDM_ADAPTER_FIRST + 1));
    EXPECT_FALSE(checked(IDM_VSYNC));
    EXPECT_FALSE(grayed(IDM_DOUBLE_BUFFER) || checked(IDM_DOUBLE_BUFFER));
    EXPECT_TRUE(checked(IDM_TRIPLE_BUFFER));
    EXPECT_TRUE(checked(IDM_ZBUFFER) && checked(IDM_ZBUFFER_D16));
    EXPECT_FALSE(grayed(IDM_ZBUFFER_D16));
    EXPECT_TRUE(checked(IDM_FULL_SCREEN) && checked(IDM_MODE_FIRST + 3));
    EXPECT_FALSE(checked(IDM_MODE_FIRST + 2));
}

// The key hint at the right of the bar, drawn into a 640 x 480 full-screen frame: F1 to
// F3 with ESC when keys are hinted and the titles leave 160 pixels, ESC alone when they
// leave 54, nothing otherwise.
namespace {

struct HintCase {
    const char* szName;
    BOOL bKeyHints;
    std::vector<const char*> titles;  // application titles widening the bar
    bool bKeys;
    bool bEscape;
};

// About 240 pixels of title at the menus' text scale.
const char* const kWide = "&Quite a wide application title";

void PrintTo(const HintCase& c, std::ostream* os)
{
    *os << c.szName;
}

class Menu3DHint : public Menu3DTest, public testing::WithParamInterface<HintCase> {};

}  // namespace

TEST_P(Menu3DHint, IsChosenByTheRoomTheTitlesLeave)
{
    const HintCase& c = GetParam();
    Start();
    D3DFE.b3DMenus = 1;
    D3DFE.b3DMenuKeyHints = c.bKeyHints;
    D3DFE.bFullScreen = 1;
    D3DFE.nMode = ModeIndex(0, 640, 480, D3DFMT_X8R8G8B8);
    std::vector<Entry> app;
    for (const char* szTitle : c.titles)
        app.push_back(Popup(szTitle, {{"x", 40500}}));
    D3DFE.hAppMenu = MakeBar(app);
    ASSERT_EQ(Initialise(), 1);
    D3DFEUpdate3DMenus();
    ASSERT_EQ(D3DFE.lpDev8->BeginScene(), D3D_OK);
    EXPECT_EQ(D3DFEDisplay3DMenus(), 1);
    ASSERT_EQ(D3DFE.lpDev8->EndScene(), D3D_OK);
    ASSERT_EQ(D3DFE.lpDev8->Present(NULL, NULL, NULL, NULL), D3D_OK);
    TestkitFrame frame;
    ASSERT_TRUE(testkit_last_frame(frame));
    ASSERT_EQ(frame.width, 640);

    // The hint's own colour, which the solid middle of its glyphs shows exactly; the white
    // title texts never blend into it.
    auto text = [&](int x0, int x1) {
        for (int y = 2; y < 22; y++)
            for (int x = x0; x < x1; x++)
                if (frame.at(x, y) == 0xD0D0FFu)
                    return true;
        return false;
    };
    EXPECT_EQ(text(640 - 155, 640 - 125), c.bKeys) << "bar " << fBarWidth3D << " pixels";
    EXPECT_EQ(text(640 - 48, 640 - 20), c.bEscape) << "bar " << fBarWidth3D << " pixels";
    D3DFEReleaseDirect3D();
}

INSTANTIATE_TEST_SUITE_P(Menu3D, Menu3DHint,
                         testing::Values(HintCase{"KeysAndEscape", 1, {}, true, true},
                                         HintCase{"NoKeyHints", 0, {}, false, true},
                                         HintCase{"RoomForEscapeOnly", 1, {kWide}, false, true},
                                         HintCase{"NoRoom", 1, {kWide, kWide}, false, false}));

// [SECTION] Keys

namespace {

struct KeyCase {
    const char* szName;
    std::vector<DWORD> keys;  // after Alt has opened the bar
    const char* szState;      // as State() writes it
    int nPopupFade;           // the last key restarts the column's fade: 1, keeps it: 0
    int nSubFade;             // the same for the sub-menu's fade
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.szName;
}

class Menu3DKeys : public Menu3DTest, public testing::WithParamInterface<KeyCase> {};

}  // namespace

TEST_P(Menu3DKeys, WalkTheBarWithoutWrapping)
{
    const KeyCase& c = GetParam();
    Layout(NavigationBar());
    D3DFEToggle3DMenuBar();
    for (size_t k = 0; k < c.keys.size(); k++) {
        if (k + 1 == c.keys.size()) {
            dwPopupAlpha3D = 0xFF000000u;
            dwSubPopupAlpha3D = 0xFF000000u;
        }
        D3DFE3DMenuKeyDown(c.keys[k]);
    }
    EXPECT_EQ(State(), c.szState);
    std::string szState = c.szState;
    EXPECT_EQ(Highlights(), szState.substr(0, szState.find(" sub")));
    if (!c.keys.empty()) {
        EXPECT_EQ(dwPopupAlpha3D == 0, c.nPopupFade == 1);
        EXPECT_EQ(dwSubPopupAlpha3D == 0, c.nSubFade == 1);
    }
    EXPECT_TRUE(Posted().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Menu3D, Menu3DKeys,
    testing::Values(
        KeyCase{"AltOpensTheFirstItem", {}, "m0 i0 s-1 sub0 bar1", 0, 0},
        KeyCase{"UpAtTheFirstItem", {VK_UP}, "m0 i0 s-1 sub0 bar1", 0, 0},
        KeyCase{"Down", {VK_DOWN}, "m0 i1 s-1 sub0 bar1", 0, 1},
        KeyCase{"DownStopsAtTheLast",
                {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN},
                "m0 i4 s-1 sub0 bar1",
                0,
                0},
        KeyCase{"UpFromTheSecond", {VK_DOWN, VK_UP}, "m0 i0 s-1 sub0 bar1", 0, 1},
        KeyCase{"LeftAtTheFirstMenu", {VK_LEFT}, "m0 i0 s-1 sub0 bar1", 0, 0},
        KeyCase{"RightToTheNextMenu", {VK_RIGHT}, "m1 i0 s-1 sub0 bar1", 1, 0},
        KeyCase{"RightIntoAMenuWithoutItems", {VK_RIGHT, VK_RIGHT}, "m2 i-1 s-1 sub0 bar1", 1, 0},
        KeyCase{"RightAtTheLastMenu", {VK_RIGHT, VK_RIGHT, VK_RIGHT}, "m2 i-1 s-1 sub0 bar1", 0, 0},
        KeyCase{
            "DownInAMenuWithoutItems", {VK_RIGHT, VK_RIGHT, VK_DOWN}, "m2 i-1 s-1 sub0 bar1", 0, 0},
        KeyCase{"LeftFromTheLast", {VK_RIGHT, VK_RIGHT, VK_LEFT}, "m1 i0 s-1 sub0 bar1", 1, 0},
        KeyCase{"RightEntersASubMenu", {VK_DOWN, VK_DOWN, VK_RIGHT}, "m0 i2 s0 sub1 bar1", 0, 0},
        KeyCase{"DownInASubMenuStopsAtItsEnd",
                {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN},
                "m0 i2 s1 sub1 bar1",
                0,
                0},
        KeyCase{
            "UpAtTheFirstSubItem", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP}, "m0 i2 s0 sub1 bar1", 0, 0},
        KeyCase{"LeftLeavesTheSubMenuOpen",
                {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT},
                "m0 i2 s-1 sub0 bar1",
                0,
                0},
        KeyCase{"RightInASubMenuOpensTheNextMenu",
                {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT},
                "m1 i0 s-1 sub0 bar1",
                0,
                0},
        KeyCase{"AnEmptySubMenuIsNotEntered",
                {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT},
                "m0 i3 s-1 sub0 bar1",
                0,
                0},
        KeyCase{"OtherKeysDoNothing", {VK_F2, VK_SPACE}, "m0 i0 s-1 sub0 bar1", 0, 0},
        KeyCase{"EnterOnAGrayedSubItem",
                {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN},
                "m0 i2 s1 sub1 bar1",
                0,
                0}));

// Right moves to the next menu and opens it at its first item; its column fades in again
// only when an item was highlighted before.
TEST_F(Menu3DTest, RightFromATitleWithoutItemKeepsTheFade)
{
    Layout(NavigationBar());
    MouseAt(WM_LBUTTONDOWN, 1.0f, 2.5f);
    dwPopupAlpha3D = 0xFF000000u;
    D3DFE3DMenuKeyDown(VK_RIGHT);
    EXPECT_EQ(State(), "m1 i0 s-1 sub0 bar1");
    EXPECT_EQ(dwPopupAlpha3D, 0xFF000000u);
}

TEST_F(Menu3DTest, EnterPostsTheCommandOfTheTargetAndCloses)
{
    Layout(NavigationBar());
    D3DFEToggle3DMenuBar();
    D3DFE3DMenuKeyDown(VK_DOWN);
    D3DFE3DMenuKeyDown(VK_RETURN);
    EXPECT_EQ(State(), "m-1 i-1 s-1 sub0 bar0");
    EXPECT_EQ(Highlights(), "m-1 i-1 s-1");
    std::vector<MSG> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, (UINT)WM_COMMAND);
    EXPECT_EQ(posted[0].wParam, 502u);

    // In a sub-menu the sub-item is the target; an item opening a sub-menu posts its
    // no-command value, which nobody acts on.
    D3DFEToggle3DMenuBar();
    for (DWORD dwKey : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN})
        D3DFE3DMenuKeyDown(dwKey);
    D3DFEToggle3DMenuBar();
    for (DWORD dwKey : {VK_DOWN, VK_DOWN, VK_RETURN})
        D3DFE3DMenuKeyDown(dwKey);
    posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, 511u);
    EXPECT_EQ(posted[1].wParam, (WPARAM)MENU3D_NO_COMMAND);

    // The system-menu key closes an open bar.
    D3DFEToggle3DMenuBar();
    D3DFEToggle3DMenuBar();
    EXPECT_EQ(State(), "m-1 i-1 s-1 sub0 bar0");
    EXPECT_EQ(D3DFEClose3DMenus(), 0);
}

TEST_F(Menu3DTest, HiddenMenusTakeNoInputAndTheSystemMenuKeyShowsThem)
{
    Layout(NavigationBar());
    D3DFE.bFullScreen = 1;
    D3DFEShowCursor(1);
    D3DFEToggle3DMenuVisibility();
    EXPECT_EQ(bMenus3DVisible, 0);
    EXPECT_EQ(D3DFE.bCursorVisible, 0);

    MouseAt(WM_LBUTTONDOWN, 1.0f, 2.0f);
    MouseAt(WM_MOUSEMOVE, 1.0f, 2.0f);
    D3DFE3DMenuKeyDown(VK_DOWN);
    EXPECT_EQ(State(), "m-1 i-1 s-1 sub0 bar0");

    D3DFEToggle3DMenuBar();
    EXPECT_EQ(bMenus3DVisible, 1);
    EXPECT_EQ(D3DFE.bCursorVisible, 1);
    EXPECT_EQ(State(), "m0 i0 s-1 sub0 bar1");

    // Hiding closes the open bar.
    D3DFEToggle3DMenuVisibility();
    EXPECT_EQ(State(), "m-1 i-1 s-1 sub0 bar0");
    D3DFEToggle3DMenuVisibility();
    EXPECT_EQ(D3DFE.bCursorVisible, 1);
}

// [SECTION] Pointer

namespace {

// Where the pointer goes, in text units, relative to the navigation bar's geometry.
enum Place {
    TITLE_0,  // middle of a title
    TITLE_1,
    BAR_PAST_TITLES,  // level with the titles, right of the last
    BAR_LOWER_EDGE,   // on the lower edge of the bar, which belongs to no title
    BELOW_BAR,        // under the bar, left of every column
    ITEM_0,           // in Zero's column, on a row
    ITEM_1,
    SEPARATOR_1,      // the separator row after item 1
    ITEM_SUB,         // the item that opens Sub
    BELOW_COLUMN,     // in the column's x range, under its last row
    RIGHT_OF_COLUMN,  // level with item 0, right of the column and of Sub's
    SUB_0,            // in Sub's column, level with its rows
    SUB_1,
    SUB_ABOVE,  // in Sub's column, above its parent's top
    SUB_RIGHT,  // right of Sub's column, level with its rows
};

struct PointerCase {
    const char* szName;
    bool bOpen;  // the bar is opened first by a click on Zero's title
    std::vector<Place> moves;
    const char* szState;
};

void PrintTo(const PointerCase& c, std::ostream* os)
{
    *os << c.szName;
}

class Menu3DPointer : public Menu3DTest, public testing::WithParamInterface<PointerCase> {
  protected:
    static void Move(Place place)
    {
        float fColumn = pMenus3D[0].fItemWidth;
        float fSub = fColumn + pSubMenus3D[0].fItemWidth / 2;
        float fTitle1 = D3DFE3DTitleLeft(1) + pMenus3D[1].fTitleWidth / 2;
        float x = 2.0f, y = 2.5f;
        switch (place) {
        case TITLE_0: x = pMenus3D[0].fTitleWidth / 2; break;
        case TITLE_1: x = fTitle1; break;
        case BAR_PAST_TITLES: x = D3DFE3DTitleLeft(3) + 1.0f; break;
        case BAR_LOWER_EDGE: y = 5.0f; break;
        case BELOW_BAR: x = -1.0f, y = 7.0f; break;
        case ITEM_0: y = 7.0f; break;
        case ITEM_1: y = 10.4f; break;
        case SEPARATOR_1: y = 17.0f; break;
        case ITEM_SUB: y = 22.0f; break;
        case BELOW_COLUMN: y = 36.0f; break;
        case RIGHT_OF_COLUMN: x = fColumn + pSubMenus3D[0].fItemWidth + 5.0f, y = 7.0f; break;
        case SUB_0: x = fSub, y = 22.0f; break;
        case SUB_1: x = fSub, y = 27.0f; break;
        case SUB_ABOVE: x = fSub, y = 12.0f; break;
        case SUB_RIGHT: x = fColumn + pSubMenus3D[0].fItemWidth + 5.0f, y = 22.0f; break;
        }
        MouseAt(WM_MOUSEMOVE, x, y);
    }
};

}  // namespace

TEST_P(Menu3DPointer, HighlightsWhatItIsOver)
{
    const PointerCase& c = GetParam();
    Layout(NavigationBar());
    if (c.bOpen)
        MouseAt(WM_LBUTTONDOWN, 1.0f, 2.5f);
    for (Place place : c.moves)
        Move(place);
    EXPECT_EQ(State(), c.szState);
    std::string szState = c.szState;
    EXPECT_EQ(Highlights(), szState.substr(0, szState.find(" sub")));
}

INSTANTIATE_TEST_SUITE_P(
    Menu3D, Menu3DPointer,
    testing::Values(
        PointerCase{"HoverTitle", false, {TITLE_1}, "m1 i-1 s-1 sub0 bar0"},
        PointerCase{
            "HoverStaysOnTheBarRow", false, {TITLE_1, BAR_LOWER_EDGE}, "m1 i-1 s-1 sub0 bar0"},
        PointerCase{"HoverClearedPastTheTitles",
                    false,
                    {TITLE_1, BAR_PAST_TITLES},
                    "m-1 i-1 s-1 sub0 bar0"},
        PointerCase{"HoverClearedOffTheBar", false, {TITLE_1, BELOW_BAR}, "m-1 i-1 s-1 sub0 bar0"},
        PointerCase{"ClosedColumnTakesNothing", false, {ITEM_0}, "m-1 i-1 s-1 sub0 bar0"},
        PointerCase{"ClickOpens", true, {}, "m0 i-1 s-1 sub0 bar1"},
        PointerCase{"ItemRow", true, {ITEM_0}, "m0 i0 s-1 sub0 bar1"},
        PointerCase{"RowsAreTestedByTheirLowerEdge", true, {ITEM_1}, "m0 i1 s-1 sub0 bar1"},
        PointerCase{
            "SeparatorRowHighlightsNothing", true, {ITEM_1, SEPARATOR_1}, "m0 i-1 s-1 sub0 bar1"},
        PointerCase{"OtherTitleWhileOpen", true, {ITEM_0, TITLE_1}, "m1 i-1 s-1 sub0 bar1"},
        PointerCase{"ItemOpeningASubMenu", true, {ITEM_SUB}, "m0 i2 s-1 sub0 bar1"},
        PointerCase{"SubMenuRow", true, {ITEM_SUB, SUB_0}, "m0 i2 s0 sub1 bar1"},
        PointerCase{"GrayedSubRowIsHighlighted", true, {ITEM_SUB, SUB_1}, "m0 i2 s1 sub1 bar1"},
        PointerCase{
            "AboveTheSubMenuFallsOnItsFirstRow", true, {ITEM_SUB, SUB_ABOVE}, "m0 i2 s0 sub1 bar1"},
        PointerCase{"AboveTheSubMenuWithItsFocusClears",
                    true,
                    {ITEM_SUB, SUB_1, SUB_ABOVE},
                    "m0 i2 s-1 sub1 bar1"},
        PointerCase{"OutsideKeepsTheItemWithSubMenuFocus",
                    true,
                    {ITEM_SUB, SUB_0, SUB_RIGHT},
                    "m0 i2 s-1 sub1 bar1"},
        PointerCase{
            "OutsideClearsTheItem", true, {ITEM_0, RIGHT_OF_COLUMN}, "m0 i-1 s-1 sub0 bar1"},
        PointerCase{
            "BelowTheColumnClearsTheItem", true, {ITEM_0, BELOW_COLUMN}, "m0 i-1 s-1 sub0 bar1"},
        PointerCase{"BackToTheParentLeavesTheSubMenu",
                    true,
                    {ITEM_SUB, SUB_0, ITEM_SUB},
                    "m0 i2 s-1 sub0 bar1"}));

TEST_F(Menu3DTest, AReleaseActivatesOnlyOnceTheColumnIsOpaque)
{
    Layout(NavigationBar());
    D3DFE.dwFPS = 60;
    MouseAt(WM_LBUTTONDOWN, 1.0f, 2.5f);
    MouseAt(WM_LBUTTONUP, 1.0f, 2.5f);  // the release of the opening press
    EXPECT_EQ(State(), "m0 i-1 s-1 sub0 bar1");
    MouseAt(WM_MOUSEMOVE, 2.0f, 7.0f);
    MouseAt(WM_LBUTTONUP, 2.0f, 7.0f);  // too early: the column is still fading
    EXPECT_EQ(State(), "m0 i0 s-1 sub0 bar1");
    EXPECT_TRUE(Posted().empty());

    for (int k = 0; k < 22; k++)
        D3DFEUpdate3DMenus();
    MouseAt(WM_LBUTTONUP, 2.0f, 7.0f);
    EXPECT_EQ(State(), "m-1 i-1 s-1 sub0 bar0");
    std::vector<MSG> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, (UINT)WM_COMMAND);
    EXPECT_EQ(posted[0].wParam, 501u);
}

TEST_F(Menu3DTest, AClickClosesAndPostsOnlyForAnEnabledHighlightedEntry)
{
    Layout(NavigationBar());
    struct Case {
        const char* szName;
        std::vector<std::pair<float, float>> moves;  // before the click, after opening
        std::pair<float, float> click;
        std::vector<WPARAM> posted;
    };
    float fSub = pMenus3D[0].fItemWidth + 2.0f;
    const Case cases[] = {
        {"item", {{2, 7}}, {2, 7}, {501}},
        {"item column at any height", {{2, 7}}, {2, 60}, {501}},
        {"separator row", {{2, 17}}, {2, 17}, {}},
        {"sub-item", {{2, 22}, {fSub, 22}}, {fSub, 22}, {511}},
        {"grayed sub-item", {{2, 22}, {fSub, 27}}, {fSub, 27}, {}},
        {"elsewhere", {{2, 7}}, {90, 60}, {}},
        {"its own title again", {{2, 7}, {1, 2.5f}}, {1, 2.5f}, {}},
    };
    for (const Case& c : cases) {
        MouseAt(WM_LBUTTONDOWN, 1.0f, 2.5f);
        for (auto [x, y] : c.moves)
            MouseAt(WM_MOUSEMOVE, x, y);
        MouseAt(WM_LBUTTONDOWN, c.click.first, c.click.second);
        EXPECT_EQ(State(), "m-1 i-1 s-1 sub0 bar0") << c.szName;
        std::vector<WPARAM> posted;
        for (const MSG& msg : Posted())
            posted.push_back(msg.wParam);
        EXPECT_EQ(posted, c.posted) << c.szName;
    }
}

// The symbols of the hint post their keys, ESC the exit command, wherever the bar is.
TEST_F(Menu3DTest, HintSymbolsAreButtons)
{
    Layout(NavigationBar());
    D3DFE.b3DMenuKeyHints = 1;
    DWORD W = D3DFE.dwWindowWidth;
    ASSERT_GT((float)W, fBarWidth3D + 160.0f);
    struct Case {
        int px;         // pixels from the right edge
        UINT uMessage;  // 0: nothing posted
        WPARAM wParam;
    };
    const Case cases[] = {
        {140, WM_KEYDOWN, VK_F1},
        {100, WM_KEYDOWN, VK_F2},
        {70, WM_KEYDOWN, VK_F3},
        {20, WM_COMMAND, IDM_EXIT},
        {123, 0, 0},
        {200, 0, 0},
    };
    for (const Case& c : cases) {
        MouseAt(WM_LBUTTONDOWN, ((float)W - (float)c.px + 0.5f) / 6.4f, 2.5f);
        std::vector<MSG> posted = Posted();
        ASSERT_EQ(posted.size(), c.uMessage ? 1u : 0u) << c.px;
        if (c.uMessage) {
            EXPECT_EQ(posted[0].message, c.uMessage) << c.px;
            EXPECT_EQ(posted[0].wParam, c.wParam) << c.px;
        }
    }
    // Below the bar's row, or without key hints, the F symbols are not buttons.
    MouseAt(WM_LBUTTONDOWN, ((float)W - 100) / 6.4f, 6.0f);
    D3DFE.b3DMenuKeyHints = 0;
    MouseAt(WM_LBUTTONDOWN, ((float)W - 100) / 6.4f, 2.5f);
    EXPECT_TRUE(Posted().empty());
}
