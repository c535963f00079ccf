// Lumavane: twenty dark triangles with their corners on the ellipse inscribed in the
// screen turn at different speeds and are blended additively, so that where they overlap
// their colours add up. At 16 bits per pixel a renderer that rounds after every triangle
// shows banding; one that blends the whole scene at 8 bits per channel does not. Page 1
// splits the screen to show both side by side: the left half closes and reopens the scene
// after every triangle, the right half draws the scene in one pass.
//
// Sections:
//   [SECTION] State
//   [SECTION] Time and animation
//   [SECTION] Callbacks
#include "demo/lumavane.h"

#include <cmath>

#include "d3d/d3d.h"
#include "menus/menus.h"
#include "text/glyphon.h"

#define LUMAVANE_PREFERENCES  (PREF_ZBUFFER | PREF_TRIPLEBUFFER | PREF_FULLSCREEN | \
                               PREF_FORCE_NOCLEAR | PREF_3DMENUS | PREF_3DMENU_KEY_HINTS)
#define LUMAVANE_SPLIT_PAGE   1
#define LUMAVANE_MAX_STEP_MS  33            // longer gaps advance the animation 1/30 s
#define LUMAVANE_LONG_STEP    0.033333335f  // seconds
#define LUMAVANE_MS           0.001f        // seconds per millisecond

// [SECTION] State

int                    nPage = 0;
BOOL                   bShowHelp = 1;
DWORD                  dwDemoFlags = 0;
float                  fTime = 0.0f;
DWORD                  dwLastTick = 0;
int                    nHelpWindow[LUMAVANE_PAGES];
DWORD                  dwViewWidth;
DWORD                  dwViewHeight;
D3DADAPTER_IDENTIFIER8 AdapterIdentifier;
D3DVIEWPORT8           vpFull;
D3DVIEWPORT8           vpLeft;
D3DVIEWPORT8           vpRight;
LumavaneVertex         TriangleVertices[3 * LUMAVANE_TRIANGLES];  // z and rhw set by InitView
LumavaneVertex         DividerVertices[4] = {
    { 0.0f, 0.0f, 0.5f, 0.5f, 0xFFFFFFFF },
    { 0.0f, 0.0f, 0.5f, 0.5f, 0xFFFFFFFF },
    { 0.0f, 0.0f, 0.5f, 0.5f, 0xFFFFFFFF },
    { 0.0f, 0.0f, 0.5f, 0.5f, 0xFFFFFFFF },
};

struct LumavanePage {
    const char* szTitle;
    const char* szText;             // NULL: the window shows its title only
    D3DFORMAT   Format;             // back-buffer format the page asks for
    int         nBPP;               // its colour depth
};

static const LumavanePage Pages[LUMAVANE_PAGES] = {
    { "Lumavane", NULL, D3DFMT_R5G6B5, 16 },
    { "Lumavane (1 of 3)",
      "In this split screen mode, ZEVO attempts to simulate the workings of a "
      "traditional renderer on the left. In order to do this, we must negate many of "
      "the Brisnel advantages, causing a performance drop. A BeginScene()/EndScene() "
      "pair is inserted around each polygon to force the card to write the render to "
      "video memory, rather than continue processing the scene within the chip.\n\nIf "
      "you select a 16-bit mode in particular, the left view will demonstrate the "
      "results that traditional renderers will produce, and the right view shows what "
      "Brisnel will render.",
      D3DFMT_R5G6B5, 16 },
    { "Lumavane (2 of 3)",
      "On ZEVO, these triangles look perfect at both 16-bit and 32-bit colour "
      "depth.\n\nAll renderers should produce the same results in a 32-bit frame "
      "buffer.",
      D3DFMT_X8R8G8B8, 32 },
    { "Lumavane (2 of 3)",
      "On ZEVO, these triangles look perfect at both 16-bit and 32-bit colour "
      "depth.\n\nHowever on traditional renderers, in 16-bit, you will see ugly pixel "
      "artefacts due to the way those cards work.",
      D3DFMT_R5G6B5, 16 },
};

// [SECTION] Time and animation

void LumavaneTimeStep(void)
{
    DWORD dwNow = GetTickCount();
    DWORD dwElapsed = dwNow - dwLastTick;
    dwLastTick = dwNow;
    if (dwDemoFlags & LUMAVANE_FLAG_PAUSED)
        return;
    long double fStep = dwElapsed <= LUMAVANE_MAX_STEP_MS
                            ? (long double)dwElapsed * (long double)LUMAVANE_MS
                            : (long double)LUMAVANE_LONG_STEP;
    fTime = (float)((long double)fTime + fStep);
}

void LumavaneAnimate(void)
{
    static const float fCornerOffset[3] = { 0.0f, 3.8397245f, 3.2288592f };  // 0, 220, 185 deg
    const long double fHalfWidth = (long double)(dwViewWidth >> 1);
    const long double fHalfHeight = (long double)(dwViewHeight >> 1);
    for (int n = LUMAVANE_TRIANGLES - 1; n >= 1; n--) {
        long double fAngle = (long double)fTime * std::log10((long double)n);
        for (int nCorner = 0; nCorner < 3; nCorner++) {
            long double b = fAngle + (long double)fCornerOffset[nCorner];
            LumavaneVertex& v = TriangleVertices[3 * n + nCorner];
            v.x = (float)(fHalfWidth * (1.0L + std::sin(b)));
            v.y = (float)(fHalfHeight * (1.0L + std::cos(b)));
            v.dwColour = LUMAVANE_TRIANGLE_COLOUR;
        }
    }
    // Triangle 0 would turn at log10(0), which is not finite. It is still drawn with the
    // others, so its three corners are put on one point, where it covers no pixel.
    for (int nCorner = 0; nCorner < 3; nCorner++) {
        LumavaneVertex& v = TriangleVertices[nCorner];
        v.x = (float)fHalfWidth;
        v.y = (float)fHalfHeight;
        v.dwColour = LUMAVANE_TRIANGLE_COLOUR;
    }
}

// Asks for the page's colour depth in full screen when the current depth differs.
static void LumavaneMatchColourDepth(void)
{
    DWORD_PTR dwBPP = 0;
    TervaneQuery(TERVANE_QUERY_BPP, &dwBPP);
    const LumavanePage& page = Pages[nPage];
    if (dwBPP != (DWORD_PTR)page.nBPP)
        TervaneReinitialise(0, 0, 1, 0, 0, 0, 0, page.Format, 0, 0, 0);
}

// The split screen: one scene per triangle on the left, the whole scene in one pass on
// the right, and the white bar between them. 0 when the bar cannot be drawn.
static BOOL LumavaneDrawSplitScreen(IDirect3DDevice8* lpDev8)
{
    lpDev8->SetViewport(&vpLeft);
    for (int n = LUMAVANE_TRIANGLES - 1; n >= 0; n--) {
        if (lpDev8->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &TriangleVertices[3 * n],
                                    sizeof(LumavaneVertex)) != D3D_OK)
            break;
        lpDev8->EndScene();
        lpDev8->BeginScene();
    }
    lpDev8->SetViewport(&vpRight);
    lpDev8->DrawPrimitiveUP(D3DPT_TRIANGLELIST, LUMAVANE_TRIANGLES, TriangleVertices,
                            sizeof(LumavaneVertex));
    lpDev8->SetViewport(&vpFull);
    return lpDev8->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, DividerVertices,
                                   sizeof(LumavaneVertex)) == D3D_OK;
}

// [SECTION] Callbacks

void SetupApplication(HINSTANCE hInstance, HWND, char*)
{
    HICON hIcon = LoadIconA(hInstance, "ICON");
    HACCEL hAccel = LoadAcceleratorsA(hInstance, "ACCEL");
    HMENU hMenu = LoadMenuA(hInstance, "MENU");
    TervaneConfigure("Lumavane", hMenu, hAccel, hIcon, LUMAVANE_PREFERENCES);
    for (int i = 0; i < LUMAVANE_PAGES; i++)
        nHelpWindow[i] = GlyphonCreateTextWindow(1.0f, 6.0f, 65, Pages[i].szTitle,
                                                 Pages[i].szText);
}

void ShutdownApplication(void)
{
    GlyphonDeleteAllWindows();
}

BOOL InitView(IDirect3D8* lpD3D8, IDirect3DDevice8* lpDev8, DWORD dwWidth, DWORD dwHeight)
{
    dwViewWidth = dwWidth;
    dwViewHeight = dwHeight;
    lpD3D8->GetAdapterIdentifier(0, 0, &AdapterIdentifier);

    vpFull.X = 0;
    vpFull.Y = 0;
    vpFull.Width = dwWidth;
    vpFull.Height = dwHeight;
    vpFull.MinZ = 0.0f;
    vpFull.MaxZ = 1.0f;
    // The split lies at half the width, rounded down to a multiple of 64.
    DWORD dwSplit = (dwWidth >> 1) - ((dwWidth >> 1) & 63);
    vpLeft = vpFull;
    vpLeft.Width = dwSplit;
    vpRight = vpFull;
    vpRight.X = dwSplit;
    vpRight.Width = dwWidth - dwSplit;

    const float fLeft = (float)dwSplit;
    const float fRight = (float)(dwSplit + LUMAVANE_DIVIDER_WIDTH);
    DividerVertices[0].x = fLeft;
    DividerVertices[0].y = 0.0f;
    DividerVertices[1].x = fRight;
    DividerVertices[1].y = 0.0f;
    DividerVertices[2].x = fLeft;
    DividerVertices[2].y = (float)dwHeight;
    DividerVertices[3].x = fRight;
    DividerVertices[3].y = (float)dwHeight;

    lpDev8->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    lpDev8->SetVertexShader(LUMAVANE_FVF);
    lpDev8->SetRenderState(D3DRS_CLIPPING, FALSE);
    lpDev8->SetRenderState(D3DRS_LIGHTING, FALSE);
    GlyphonSetTextures(lpDev8, dwWidth, dwHeight);

    for (LumavaneVertex& v : TriangleVertices) {
        v.z = 0.5f;
        v.rhw = 0.5f;
    }
    return 1;
}

void FreeView(void)
{
    GlyphonReleaseTextures();
}

BOOL RenderScene(IDirect3DDevice8* lpDev8)
{
    LumavaneTimeStep();
    LumavaneAnimate();

    lpDev8->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    lpDev8->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    lpDev8->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    lpDev8->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    lpDev8->BeginScene();

    if (nPage == LUMAVANE_SPLIT_PAGE) {
        if (!LumavaneDrawSplitScreen(lpDev8))
            return 0;
    } else {
        lpDev8->DrawPrimitiveUP(D3DPT_TRIANGLELIST, LUMAVANE_TRIANGLES, TriangleVertices,
                                sizeof(LumavaneVertex));
    }

    if (bShowHelp)
        GlyphonDisplayWindow(nHelpWindow[nPage]);
    DWORD_PTR dwBPP = 0;
    TervaneQuery(TERVANE_QUERY_BPP, &dwBPP);
    GlyphonPrint(75.0f, 90.0f, 1.4f, LUMAVANE_TEXT_COLOUR, "%d", (int)dwBPP);
    GlyphonPrint(83.0f, 90.0f, 0.45f, LUMAVANE_TEXT_COLOUR, "BPP");
    GlyphonPrint(10.0f, 90.0f, 0.6f, LUMAVANE_TEXT_COLOUR, "%s", AdapterIdentifier.Description);

    D3DFEDisplay3DMenus();
    lpDev8->EndScene();
    return 1;
}

void ApplicationMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM)
{
    if (uMsg != WM_COMMAND)
        return;
    switch (LOWORD(wParam)) {
    case IDM_TOGGLE_HELP:
        bShowHelp = 1 - bShowHelp;
        break;
    case IDM_NEXT_PAGE:
        nPage = (nPage + 1) % LUMAVANE_PAGES;
        break;
    case IDM_PREVIOUS_PAGE:
        nPage = (nPage + LUMAVANE_PAGES - 1) % LUMAVANE_PAGES;
        break;
    case IDM_PAUSE:
        dwDemoFlags |= LUMAVANE_FLAG_PAUSED;
        D3DFECheck3DMenuItem(IDM_PAUSE, 1);
        break;
    case IDM_CONTINUE:
        dwDemoFlags &= ~LUMAVANE_FLAG_PAUSED;
        D3DFECheck3DMenuItem(IDM_PAUSE, 0);
        break;
    }
    // Every command, the shell's included, brings the display back to the page's depth.
    LumavaneMatchColourDepth();
}
