// 3D menu layout and drawing: every frame the open columns fade in, the shell state is
// copied into the check marks and grayed states, and every window is placed and
// coloured; the application then draws the bar, the open columns and the key hint
// inside its scene. Positions are text units of a 640 x 480 screen, so the menus keep
// their size in pixels at every resolution.
//
// Index
//   [SECTION] State and geometry
//   [SECTION] Fade
//   [SECTION] Check marks and grayed states
//   [SECTION] Layout
//   [SECTION] Drawing
#include "menus/menu3d_internal.h"

#include "d3d/d3d.h"
#include "text/glyphon.h"

// [SECTION] State and geometry

DWORD dwPopupAlpha3D = 0;
DWORD dwSubPopupAlpha3D = 0x20000000;
float fBarWidth3D = 0.0f;

#define MENU3D_OPAQUE          0xFF000000u
#define MENU3D_FADE_RATE       750.0     // alpha steps per second
#define MENU3D_FADE_IDLE_STEP  12u       // step while no frame rate is known
#define MENU3D_TITLE_PADDING   2.0f      // added to the measured title, text units
#define MENU3D_SUB_GAP         0.2f      // between an item column and its sub-menu
#define MENU3D_UNITS_PER_PIXEL 0.15625f  // text units across per pixel of a 640 screen
#define MENU3D_PIXELS_PER_UNIT 6.4f
#define MENU3D_HINT_TOP        1.0f

#define MENU3D_BAR_COLOUR 0xFF202080u
#define MENU3D_BAR_TEXT   0xFFD0D0FFu
#define MENU3D_LIGHT      0x00E0E0FFu  // highlighted rows
#define MENU3D_DARK       0x00202080u  // other rows, and text on highlighted rows
#define MENU3D_WHITE      0x00FFFFFFu
#define MENU3D_GRAY_TEXT  0x00606080u

float D3DFE3DTitleLeft(int nMenu)
{
    float fX = 0.0f;
    for (int i = 0; i < nMenu && i < nMenus3D; i++)
        fX += pMenus3D[i].fTitleWidth;
    return fX;
}

float D3DFE3DRowTop(const Menu3D* pMenu, int nItem, float fFirstTop)
{
    int nRows = nItem;
    for (int k = 0; k < nItem; k++)
        if (pMenu->pItems[k].bSeparatorAfter)
            nRows++;
    return fFirstTop + MENU3D_ROW_HEIGHT * (float)nRows;
}

// [SECTION] Fade

// Steps of alpha per frame, so a column fades in over about a third of a second. At
// least 1: at very high frame rates the columns must still become opaque.
static DWORD D3DFEFadeStep(void)
{
    if (D3DFE.dwFPS == 0)
        return MENU3D_FADE_IDLE_STEP;
    DWORD dwStep = (DWORD)(MENU3D_FADE_RATE / ((double)D3DFE.dwFPS + 0.001));
    if (dwStep > 255)
        dwStep = 255;
    return dwStep > 0 ? dwStep : 1;
}

static void D3DFEFadeIn(DWORD* pdwAlpha, DWORD dwStep)
{
    DWORD a = *pdwAlpha >> 24;
    if (a == 255)
        return;
    a += dwStep;
    *pdwAlpha = a > 255 ? MENU3D_OPAQUE : a << 24;
}

// [SECTION] Check marks and grayed states

static void D3DFEUpdate3DDeviceItems(void)
{
    for (int a = 0; a < nNumberOfAdapters; a++)
        D3DFECheck3DMenuItem(IDM_ADAPTER_FIRST + a, a == D3DFE.nAdapter);
    bool bHal = D3DFE.dwDeviceType == D3DDEVTYPE_HAL;
    bool bTnL = D3DFE.bHardwareTnL != 0;
    bool bPure = D3DFE.bPureDevice != 0;
    D3DFECheck3DMenuItem(IDM_DEVICE_HAL_TNL, bHal && bTnL && !bPure);
    D3DFECheck3DMenuItem(IDM_DEVICE_HAL_TNL_PURE, bHal && bTnL && bPure);
    D3DFECheck3DMenuItem(IDM_DEVICE_HAL, bHal && !bTnL);
    D3DFECheck3DMenuItem(IDM_DEVICE_SW, D3DFE.dwDeviceType == D3DDEVTYPE_SW);
    D3DFECheck3DMenuItem(IDM_DEVICE_REF, D3DFE.dwDeviceType == D3DDEVTYPE_REF);
}

static void D3DFEUpdate3DBufferingItems(void)
{
    D3DFECheck3DMenuItem(IDM_VSYNC, D3DFE.bVSync != 0);
    D3DFECheck3DMenuItem(IDM_MULTISAMPLE_NONE, D3DFE.dwMultiSampleType == 0);
    for (int n = 2; n <= 16; n++)
        D3DFECheck3DMenuItem(IDM_MULTISAMPLE_NONE + n, D3DFE.dwMultiSampleType == n);

    D3DFEEnable3DMenuItem(IDM_ZBUFFER, 0);
    D3DFECheck3DMenuItem(IDM_ZBUFFER, D3DFE.bZBuffer != 0);
    for (UINT uId = IDM_ZBUFFER_D16_LOCKABLE; uId <= IDM_ZBUFFER_D24X4S4; uId++) {
        D3DFECheck3DMenuItem(uId, 0);
        D3DFEEnable3DMenuItem(uId, !D3DFE.bZBuffer);
    }
    for (UINT uId = IDM_ZBUFFER_D16_LOCKABLE; D3DFE.bZBuffer && uId <= IDM_ZBUFFER_D24X4S4; uId++)
        if (D3DFEDepthFormatOfCommand(uId) == D3DFE.dwDepthFormat)
            D3DFECheck3DMenuItem(uId, 1);

    // Buffer counts only apply to full screen: a window always has one back buffer.
    D3DFECheck3DMenuItem(IDM_DOUBLE_BUFFER, 0);
    D3DFECheck3DMenuItem(IDM_TRIPLE_BUFFER, 0);
    D3DFEEnable3DMenuItem(IDM_DOUBLE_BUFFER, !D3DFE.bFullScreen);
    D3DFEEnable3DMenuItem(IDM_TRIPLE_BUFFER, !D3DFE.bFullScreen);
    if (D3DFE.bFullScreen && D3DFE.dwBackBufferCount == 1)
        D3DFECheck3DMenuItem(IDM_DOUBLE_BUFFER, 1);
    if (D3DFE.bFullScreen && D3DFE.dwBackBufferCount == 2)
        D3DFECheck3DMenuItem(IDM_TRIPLE_BUFFER, 1);

    D3DFECheck3DMenuItem(IDM_CLEAR, D3DFE.bClear != 0);
}

static void D3DFEUpdate3DModeItems(void)
{
    if (D3DFE.nAdapter >= 0 && D3DFE.nAdapter < nNumberOfAdapters)
        for (int m = 0; m < Adapter[D3DFE.nAdapter].nNumberOfModes; m++)
            D3DFECheck3DMenuItem(IDM_MODE_FIRST + m, 0);
    D3DFECheck3DMenuItem(IDM_FULL_SCREEN, D3DFE.bFullScreen != 0);
    if (D3DFE.bFullScreen)
        D3DFECheck3DMenuItem(IDM_MODE_FIRST + D3DFE.nMode, 1);
}

// [SECTION] Layout

// Window and text colours of an item or separator row whose column has fade alpha dwAlpha.
static void D3DFE3DRowColours(const Menu3DItem* pItem, bool bSeparator, DWORD dwAlpha,
                              D3DCOLOR* pdwWindow, D3DCOLOR* pdwText)
{
    bool bLit = !bSeparator && pItem->bSelected;
    *pdwWindow = dwAlpha | (bLit ? MENU3D_LIGHT : MENU3D_DARK);
    if (!bSeparator && pItem->bGrayed)
        *pdwText = dwAlpha | MENU3D_GRAY_TEXT;
    else if (bLit)
        *pdwText = MENU3D_OPAQUE | MENU3D_DARK;  // the highlighted text does not fade
    else
        *pdwText = dwAlpha | MENU3D_WHITE;
}

// Places the rows of a column of nItems items whose first row has its top at fTop.
static void D3DFEPlace3DColumn(const Menu3D* pMenu, int nItems, float fX, float fTop, DWORD dwAlpha)
{
    for (int k = 0; k < nItems; k++) {
        const Menu3DItem* pItem = &pMenu->pItems[k];
        float fY = D3DFE3DRowTop(pMenu, k, fTop);
        D3DCOLOR dwWindow, dwText;
        D3DFE3DRowColours(pItem, false, dwAlpha, &dwWindow, &dwText);
        GlyphonSetWindow(pItem->nWindow, dwWindow, dwText, MENU3D_TEXT_SCALE, fX, fY,
                         pMenu->fItemWidth, MENU3D_ROW_HEIGHT);
        if (pItem->bSeparatorAfter) {
            D3DFE3DRowColours(pItem, true, dwAlpha, &dwWindow, &dwText);
            GlyphonSetWindow(pItem->nSeparatorWindow, dwWindow, dwText, MENU3D_TEXT_SCALE, fX,
                             fY + MENU3D_ROW_HEIGHT, pMenu->fItemWidth, MENU3D_ROW_HEIGHT);
        }
    }
}

static void D3DFEShow3DColumn(const Menu3D* pMenu, int nItems)
{
    for (int k = 0; k < nItems; k++) {
        GlyphonSetWindowFlags(pMenu->pItems[k].nWindow, GLYPHON_SHOW_BODY);
        if (pMenu->pItems[k].bSeparatorAfter)
            GlyphonSetWindowFlags(pMenu->pItems[k].nSeparatorWindow, GLYPHON_SHOW_BODY);
    }
}

// The open sub-menu of a column: that of its highlighted item, or NULL.
static Menu3D* D3DFEOpen3DSubMenu(const Menu3D* pMenu, int nItems, int* pnSubItems, int* pnParent)
{
    *pnSubItems = 0;
    for (int k = 0; k < nItems; k++) {
        if (pMenu->pItems[k].bSelected) {
            *pnParent = k;
            return D3DFE3DSubMenu(&pMenu->pItems[k], pnSubItems);
        }
    }
    return NULL;
}

void D3DFEUpdate3DMenus(void)
{
    if (!bMenus3DVisible)
        return;

    DWORD dwStep = D3DFEFadeStep();
    D3DFEFadeIn(&dwPopupAlpha3D, dwStep);
    D3DFEFadeIn(&dwSubPopupAlpha3D, dwStep);

    D3DFEUpdate3DDeviceItems();
    D3DFEUpdate3DBufferingItems();
    D3DFEUpdate3DModeItems();

    DWORD dwWidth, dwHeight;
    D3DFERenderSize(&dwWidth, &dwHeight);
    float fX = 0.0f;
    for (int i = 0; i < nMenus3D; i++) {
        Menu3D* pMenu = &pMenus3D[i];
        int nItems = pnMenuItems3D[i];
        pMenu->fTitleWidth =
            GlyphonGetLength(MENU3D_TEXT_SCALE, pMenu->szText) + MENU3D_TITLE_PADDING;
        GlyphonSetWindow(
            pMenu->nWindow, pMenu->bSelected ? MENU3D_OPAQUE | MENU3D_LIGHT : MENU3D_BAR_COLOUR,
            pMenu->bSelected ? MENU3D_OPAQUE | MENU3D_DARK : MENU3D_OPAQUE | MENU3D_WHITE,
            MENU3D_TEXT_SCALE, fX, 0.0f, pMenu->fTitleWidth, MENU3D_ROW_HEIGHT);
        if (pMenu->bSelected && bBar3DActive) {
            D3DFEPlace3DColumn(pMenu, nItems, fX, MENU3D_COLUMN_TOP,
                               dwPopupAlpha3D & MENU3D_OPAQUE);
            int nSubItems, nParent;
            const Menu3D* pSub = D3DFEOpen3DSubMenu(pMenu, nItems, &nSubItems, &nParent);
            if (pSub != NULL)
                D3DFEPlace3DColumn(pSub, nSubItems, fX + pMenu->fItemWidth + MENU3D_SUB_GAP,
                                   D3DFE3DRowTop(pMenu, nParent, MENU3D_COLUMN_TOP),
                                   dwSubPopupAlpha3D & MENU3D_OPAQUE);
        }
        fX += pMenu->fTitleWidth;
    }

    fBarWidth3D = fX * MENU3D_PIXELS_PER_UNIT;
    GlyphonSetWindow(nBarWindow3D, MENU3D_BAR_COLOUR, MENU3D_BAR_TEXT, MENU3D_TEXT_SCALE, fX, 0.0f,
                     (float)dwWidth * MENU3D_UNITS_PER_PIXEL, MENU3D_ROW_HEIGHT);
    GlyphonSetWindowFlags(nBarWindow3D, GLYPHON_SHOW_BODY);

    for (int i = 0; i < nMenus3D; i++) {
        GlyphonSetWindowFlags(pMenus3D[i].nWindow, GLYPHON_SHOW_BODY);
        D3DFEShow3DColumn(&pMenus3D[i], pnMenuItems3D[i]);
        int nSubItems, nParent;
        const Menu3D* pSub =
            D3DFEOpen3DSubMenu(&pMenus3D[i], pnMenuItems3D[i], &nSubItems, &nParent);
        if (pSub != NULL)
            D3DFEShow3DColumn(pSub, nSubItems);
    }
}

// [SECTION] Drawing

static void D3DFEDisplay3DColumn(const Menu3D* pMenu, int nItems)
{
    for (int k = 0; k < nItems; k++) {
        const Menu3DItem* pItem = &pMenu->pItems[k];
        GlyphonDisplayWindow(pItem->nWindow);
        if (pItem->bSeparatorAfter)
            GlyphonDisplayWindow(pItem->nSeparatorWindow);
        int nSubItems;
        const Menu3D* pSub = pItem->bSelected ? D3DFE3DSubMenu(pItem, &nSubItems) : NULL;
        if (pSub != NULL)
            D3DFEDisplay3DColumn(pSub, nSubItems);
    }
}

// The key hint at the right end of the bar, when the screen leaves room for it after the
// titles: F1, F2 and F3 with their symbols, then ESC, or ESC alone.
static void D3DFEDisplay3DHint(DWORD dwWidth)
{
    float fWidth = (float)dwWidth;
    if (D3DFE.b3DMenuKeyHints && fWidth > fBarWidth3D + 160.0f)
        GlyphonPrint((fWidth - 155.0f) * MENU3D_UNITS_PER_PIXEL, MENU3D_HINT_TOP, MENU3D_TEXT_SCALE,
                     MENU3D_BAR_TEXT, "F1\x01 F2\x02 F3\x03  ESC@");
    else if (fWidth > fBarWidth3D + 54.0f)
        GlyphonPrint((fWidth - 48.0f) * MENU3D_UNITS_PER_PIXEL, MENU3D_HINT_TOP, MENU3D_TEXT_SCALE,
                     MENU3D_BAR_TEXT, "ESC@");
}

int D3DFEDisplay3DMenus(void)
{
    if (!D3DFE.b3DMenus || !bMenus3DVisible)
        return 0;

    int nScreenWidth, nScreenHeight;
    GlyphonGetScreenSize(&nScreenWidth, &nScreenHeight);
    GlyphonSetTextures(D3DFE.lpDev8, 640, 480);

    for (int i = 0; i < nMenus3D; i++) {
        GlyphonDisplayWindow(pMenus3D[i].nWindow);
        if (pMenus3D[i].bSelected && bBar3DActive)
            D3DFEDisplay3DColumn(&pMenus3D[i], pnMenuItems3D[i]);
    }
    GlyphonDisplayWindow(nBarWindow3D);

    DWORD dwWidth, dwHeight;
    D3DFERenderSize(&dwWidth, &dwHeight);
    D3DFEDisplay3DHint(dwWidth);

    GlyphonSetTextures(D3DFE.lpDev8, (DWORD)nScreenWidth, (DWORD)nScreenHeight);
    return 1;
}
