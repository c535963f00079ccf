// Glyphon on the reference device: textures, window geometry, the print cache and the
// render-state save and restore.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "glyphon_device.h"

namespace {

WORD TexelAt(IDirect3DTexture8* lpTex, int x, int y)
{
    D3DLOCKED_RECT locked;
    if (lpTex->LockRect(0, &locked, NULL, D3DLOCK_READONLY) != D3D_OK)
        return 0;
    WORD w =
        reinterpret_cast<const WORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
    lpTex->UnlockRect(0);
    return w;
}

using GlyphonTextures = GlyphonDeviceTest;

TEST_F(GlyphonTextures, CreatedOnceWhileTheScaleFollowsEveryCall)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, 1024, 768), 1);
    EXPECT_FLOAT_EQ(Glyphon.fScreenScaleX, 1.6f);
    EXPECT_FLOAT_EQ(Glyphon.fScreenScaleY, 1.6f);
    int w, h;
    GlyphonGetScreenSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);

    IDirect3DTexture8* lpFont = Glyphon.lpTexture[0];
    ASSERT_NE(lpFont, nullptr);
    ASSERT_EQ(GlyphonSetTextures(lpDev, 800, 600), 1);
    EXPECT_EQ(Glyphon.lpTexture[0], lpFont);   // nothing created again
    GlyphonGetScreenSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    ASSERT_EQ(GlyphonSetTextures(lpDev, 640, 480), 1);
    EXPECT_EQ(Glyphon.fScreenScaleX, 1.0f);
    EXPECT_EQ(Glyphon.fScreenScaleY, 1.0f);
}

TEST_F(GlyphonTextures, UploadTurnsStoredTexelsIntoOrdinaryAlpha)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    // The compiled-in plain translucent blob: stored 0x2FFF everywhere.
    EXPECT_EQ(TexelAt(Glyphon.lpTexture[2], 0, 0), 0xDFFF);
    EXPECT_EQ(TexelAt(Glyphon.lpTexture[2], 15, 15), 0xDFFF);
    // The font texture: row r holds image row r + 1, and the last row is transparent.
    for (int x = 0; x < 256; x += 37)
        EXPECT_EQ(TexelAt(Glyphon.lpTexture[0], x, 100),
                  WORD((GlyphonFontImage[101 * 256 + x] << 8) | 0x0FFF));
    EXPECT_EQ(TexelAt(Glyphon.lpTexture[0], 128, 255), 0x0FFF);

    std::vector<unsigned char> blob(GLYPHON_BLOB_SIZE, 0);
    const unsigned char texels[] = {0xFF, 0x2F, 0x11, 0x01};   // 0x2FFF, 0x0111
    std::memcpy(blob.data() + 16, texels, sizeof texels);
    ReleaseAndClear(Glyphon.lpTexture[1]);
    ASSERT_EQ(GlyphonUploadTexture(1, blob.data(), 16, 0), 1);
    EXPECT_EQ(TexelAt(Glyphon.lpTexture[1], 0, 0), 0xDFFF);
    EXPECT_EQ(TexelAt(Glyphon.lpTexture[1], 1, 0), 0xF111);

    std::vector<unsigned char> image(256 * 256, 0);
    image[256] = 0xFF;
    image[257] = 0x33;
    image[258] = 0x00;
    ReleaseAndClear(Glyphon.lpTexture[0]);
    ASSERT_EQ(GlyphonUploadTexture(0, image.data(), 256, 1), 1);
    EXPECT_EQ(TexelAt(Glyphon.lpTexture[0], 0, 0), 0xFFFF);
    EXPECT_EQ(TexelAt(Glyphon.lpTexture[0], 1, 0), 0x3FFF);
    EXPECT_EQ(TexelAt(Glyphon.lpTexture[0], 2, 0), 0x0FFF);
}

TEST_F(GlyphonTextures, ReleaseAndCreationRebuildWindowsAndKeepTheirText)
{
    int n = GlyphonCreateTextWindow(10, 10, 30, "Title", "Body text");
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    Frame(0, [&] { GlyphonDisplayWindow(n); });
    EXPECT_EQ(TextWindows[n].bNeedsUpdate, 0);
    EXPECT_NE(TextWindows[n].lpLineVB[0], nullptr);

    GlyphonReleaseTextures();
    EXPECT_EQ(Glyphon.lpTexture[0], nullptr);
    EXPECT_EQ(TextWindows[n].lpLineVB[0], nullptr);
    EXPECT_EQ(TextWindows[n].lpTitleFrameVB, nullptr);
    EXPECT_EQ(Glyphon.bInitialised, 1);
    GlyphonReleaseTextures();   // nothing left to release
    // Until the next creation a window is neither built nor drawn, even when marked.
    const int nObjects = testkit_d3d_live_objects();
    TextWindows[n].bNeedsUpdate = 1;
    Frame(0, [&] { GlyphonDisplayWindow(n); });
    EXPECT_EQ(TextWindows[n].lpTitleFrameVB, nullptr);
    EXPECT_EQ(testkit_d3d_live_objects(), nObjects);

    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    EXPECT_EQ(TextWindows[n].bNeedsUpdate, 1);
    EXPECT_EQ(TextWindows[1 + n].bNeedsUpdate, 1);   // free records too
    EXPECT_STREQ(TextWindows[n].pszText, "Body text");
    Frame(0, [&] { GlyphonDisplayWindow(n); });
    EXPECT_EQ(TextWindows[n].nLineVertices[0], 4 * 8);   // eight glyphs, the space has none
}

TEST_F(GlyphonTextures, FailedCreationLeavesNothingBehind)
{
    const int nObjects = testkit_d3d_live_objects();
    struct Case { MachineD3DCall call; int skip; };
    const Case cases[] = {
        {MACHINE_D3D_CREATE_TEXTURE, 0}, {MACHINE_D3D_CREATE_TEXTURE, 4},
        {MACHINE_D3D_LOCK_RECT, 2},      {MACHINE_D3D_CREATE_INDEX_BUFFER, 1},
        {MACHINE_D3D_LOCK_BUFFER, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << "/" << c.skip);
        testkit_d3d_fail(c.call, D3DERR_OUTOFVIDEOMEMORY, c.skip, 1);
        EXPECT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 0);
        EXPECT_EQ(Glyphon.bTexturesCreated, 0);
        EXPECT_EQ(Glyphon.bInitialised, 0);
        EXPECT_EQ(testkit_d3d_live_objects(), nObjects);
    }
    // Windows are not displayed until a creation completes.
    int n = GlyphonCreateTextWindow(10, 10, 30, "Title", "Body");
    Frame(0, [&] { GlyphonDisplayWindow(n); });
    EXPECT_EQ(testkit_debug_lines().back(),
              "GlyphonDisplayWindow : You must call GlyphonSetTextures() at least ONCE\n"
              "before using this function!!!\n");
    EXPECT_EQ(TextWindows[n].lpWindowFrameVB, nullptr);
    EXPECT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    GlyphonReleaseTextures();
    EXPECT_EQ(testkit_d3d_live_objects(), nObjects);
}

using GlyphonDraw = GlyphonDeviceTest;

TEST_F(GlyphonDraw, BodySitsBelowTheTitleBar)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    int n = GlyphonCreateTextWindow(10, 10, 30, "Title", "Body");   // title scale 0.6
    Frame(0, [&] { GlyphonDisplayWindow(n); });
    const TextWindow& w = TextWindows[n];
    auto title = Vertices(w.lpTitleFrameVB, 16);
    auto body = Vertices(w.lpWindowFrameVB, 16);
    ASSERT_EQ(body.size(), 16u);
    EXPECT_FLOAT_EQ(title[0].fScreenY, 48.0f);
    EXPECT_FLOAT_EQ(title[14].fScreenY, 48.0f + 30.1f);
    EXPECT_FLOAT_EQ(body[0].fScreenY, 48.0f + 30.1f);
    EXPECT_FLOAT_EQ(body[14].fScreenY, 48.0f + 30.1f + w.fHeight);
    EXPECT_FLOAT_EQ(body[6].fScreenX, 64.0f + w.fWidth);
    // The 6-unit border takes the 6-texel edges of the window texture, v turned over.
    EXPECT_FLOAT_EQ(body[3].fScreenX, 70.0f);
    EXPECT_FLOAT_EQ(body[3].fTu, 0.375f);
    EXPECT_FLOAT_EQ(body[3].fTv, 0.625f);
    EXPECT_EQ(body[0].dwColour, 0xE02030FFu);
    // The first line starts 6 units inside the body.
    auto line = Vertices(w.lpLineVB[0], 4);
    EXPECT_FLOAT_EQ(line[0].fScreenX, 70.0f);
    EXPECT_FLOAT_EQ(line[0].fScreenY, 48.0f + 30.1f + 6);

    GlyphonSetWindowFlags(n, GLYPHON_HIDE_TITLE);
    Frame(0, [&] { GlyphonDisplayWindow(n); });
    EXPECT_FLOAT_EQ(Vertices(w.lpWindowFrameVB, 1)[0].fScreenY, 48.0f);
    // A cleared window draws nothing and gives its line buffers back.
    GlyphonClearWindow(n);
    Frame(0, [&] { GlyphonDisplayWindow(n); });
    EXPECT_EQ(w.nLineVertices[0], 0);
    EXPECT_EQ(w.lpLineVB[0], nullptr);
}

TEST_F(GlyphonDraw, PrintRebuildsOnlyWhatChanged)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    // Marks the first cached vertex; a rebuild overwrites the mark.
    auto mark = [] {
        BYTE* p = nullptr;
        ASSERT_EQ(Glyphon.lpPrintVertices->Lock(0, 0, &p, 0), D3D_OK);
        reinterpret_cast<GlyphonVertex*>(p)->fScreenX = -1234.0f;
        Glyphon.lpPrintVertices->Unlock();
    };
    auto rebuilt = [] { return Vertices(Glyphon.lpPrintVertices, 1)[0].fScreenX != -1234.0f; };
    Frame(0, [&] {
        GlyphonPrint(10, 10, 1.0f, 0xFFFFFFFF, "Hello %d", 1);
        mark();
        GlyphonPrint(10, 10, 1.0f, 0xFFFFFFFF, "Hello %d", 1);
        EXPECT_FALSE(rebuilt());
        GlyphonPrint(10, 10, 1.0f, 0xFFFFFF00, "Hello 1");   // colour changed
        EXPECT_TRUE(rebuilt());
        mark();
        GlyphonPrint(10, 11, 1.0f, 0xFFFFFF00, "Hello 1");   // place changed
        EXPECT_TRUE(rebuilt());
        mark();
        GlyphonPrint(10, 11, 1.0f, 0xFFFFFF00, "Other");
        EXPECT_TRUE(rebuilt());
        EXPECT_EQ(Vertices(Glyphon.lpPrintVertices, 1)[0].fScreenX, 64.0f);
        // A build that could not lock the buffer is not remembered as done.
        testkit_d3d_fail(MACHINE_D3D_LOCK_BUFFER, D3DERR_INVALIDCALL, 0, 1);
        GlyphonPrint(20, 20, 1.0f, 0xFFFFFFFF, "Again");
        mark();
        GlyphonPrint(20, 20, 1.0f, 0xFFFFFFFF, "Again");
        EXPECT_TRUE(rebuilt());
    });
    // The cache outlives a release of the textures; the string is built again into the
    // new buffer.
    GlyphonReleaseTextures();
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    Frame(0, [&] { GlyphonPrint(20, 20, 1.0f, 0xFFFFFFFF, "Again"); });
    ASSERT_NE(Glyphon.lpPrintVertices, nullptr);
    EXPECT_EQ(Vertices(Glyphon.lpPrintVertices, 1)[0].fScreenX, 128.0f);
}

// A line's buffer has room for a whole line, 112 bytes a column. A line too wide for the
// 32-bit length of a vertex buffer gets none, rather than one of the wrapped length; the
// rest of the window is drawn, and the line is tried again at the next display.
TEST_F(GlyphonDraw, LineTooWideForAVertexBufferGetsNone)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    const DWORD dwColumns = 0xFFFFFFFFu / GLYPHON_QUAD_BYTES;   // line buffer: 4294967376 bytes
    int n = GlyphonCreateWindow(dwColumns, 1);
    ASSERT_NE(n, 0);
    GlyphonWindowPrint(n, "Hi");
    Frame(0, [&] { GlyphonDisplayWindow(n); });
    const TextWindow& w = TextWindows[n];
    EXPECT_EQ(w.lpLineVB[0], nullptr);
    EXPECT_EQ(w.nLineVertices[0], 0);
    EXPECT_EQ(w.bNeedsUpdate, 1);
    EXPECT_NE(w.lpWindowFrameVB, nullptr);
}

// A buffer that could not be filled (the left title, the title frame, the line and the body
// frame are locked in that order) leaves the window marked, and the next display builds it.
TEST_F(GlyphonDraw, WindowWhoseBuildFailedIsBuiltAgain)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    for (int nSkip = 0; nSkip < 4; ++nSkip) {
        SCOPED_TRACE(nSkip);
        int n = GlyphonCreateTextWindow(10, 10, 30, "Title", "Body");
        const TextWindow& w = TextWindows[n];
        testkit_d3d_fail(MACHINE_D3D_LOCK_BUFFER, D3DERR_INVALIDCALL, nSkip, 1);
        Frame(0, [&] { GlyphonDisplayWindow(n); });
        EXPECT_EQ(w.bNeedsUpdate, 1);
        Frame(0, [&] { GlyphonDisplayWindow(n); });
        EXPECT_EQ(w.bNeedsUpdate, 0);
        EXPECT_EQ(w.nTitleLeftVertices, 4 * 5);
        EXPECT_EQ(w.nLineVertices[0], 4 * 4);
        EXPECT_FLOAT_EQ(Vertices(w.lpTitleFrameVB, 1)[0].fScreenY, 48.0f);
        EXPECT_FLOAT_EQ(Vertices(w.lpWindowFrameVB, 1)[0].fScreenY, 48.0f + 30.1f);
        GlyphonDeleteWindow(n);
    }
}

// Four bodies side by side, one for each frame texture: bevelled or plain, translucent or
// opaque, with a line of hyphens in each.
TEST_F(GlyphonDraw, FramesTakeTheirTextureAndBlending)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    constexpr D3DCOLOR kColour = 0xC08040C0;   // partly transparent itself
    const DWORD kFlags[4] = {0, GLYPHON_PLAIN_FRAME, GLYPHON_OPAQUE,
                             GLYPHON_OPAQUE | GLYPHON_PLAIN_FRAME};
    int nWin[4];
    for (int k = 0; k < 4; ++k) {
        nWin[k] = GlyphonCreateWindow(20, 3);
        // 96 x 240 units from (32 + 160 k, 48).
        GlyphonSetWindow(nWin[k], kColour, 0xFFFFFFFF, 0.5f, 5 + 25.0f * k, 10, 15, 50);
        GlyphonSetWindowFlags(nWin[k], GLYPHON_HIDE_TITLE | kFlags[k]);
        GlyphonWindowPrint(nWin[k], "--------");
    }
    Frame(0xFF000000, [&] {
        for (int n : nWin)
            GlyphonDisplayWindow(n);
        GlyphonDisplayWindow(-1);            // outside the pool: ignored
        GlyphonDisplayWindow(MAX_WINDOWS);
    });
    TestkitFrame frame;
    ASSERT_TRUE(testkit_last_frame(frame));
    auto red = [&](int x, int y) { return int(frame.at(x, y) >> 16 & 0xFF); };

    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const bool bPlain = kFlags[k] & GLYPHON_PLAIN_FRAME, bOpaque = kFlags[k] & GLYPHON_OPAQUE;
        const int x0 = 32 + 160 * k, y0 = 48;
        const int centre = red(x0 + 48, y0 + 150);
        // An opaque frame is drawn without blending: its centre shows the window colour
        // itself. A translucent centre blends 13/15 of the colour's own alpha over black.
        if (bOpaque)
            EXPECT_NEAR(centre, 0x80, 2);
        else
            EXPECT_NEAR(centre, 0x80 * 13 / 15 * 0xC0 / 0xFF, 4);
        // Inside the 6-unit border: the bevel is lit at the top left and shaded at the bottom
        // right (the picture's last stored row is at the top); the plain frame is uniform.
        const int topLeft = red(x0 + 3, y0 + 3), bottomRight = red(x0 + 93, y0 + 237);
        if (bPlain) {
            EXPECT_NEAR(topLeft, centre, 2);
            EXPECT_NEAR(bottomRight, centre, 2);
        } else {
            EXPECT_GT(topLeft, bottomRight + 20);
        }
        // Text is blended again after an opaque frame: only the hyphens' ink changes the
        // body, not the whole of their quads.
        const TextWindow& w = TextWindows[nWin[k]];
        auto quads = Vertices(w.lpLineVB[0], w.nLineVertices[0]);
        ASSERT_EQ(quads.size(), 32u);
        int nChanged = 0, nArea = 0;
        for (int y = int(quads[0].fScreenY); y < int(quads[2].fScreenY); ++y) {
            for (int x = int(quads[0].fScreenX); x < int(quads[31].fScreenX); ++x) {
                ++nArea;
                nChanged +=
                    std::abs(red(x, y) - centre) > 40 || (frame.at(x, y) >> 8 & 0xFF) > 0x80;
            }
        }
        EXPECT_GT(nChanged, 8);
        EXPECT_LT(nChanged, nArea / 2);
    }
}

// Sets every state Glyphon touches to a value Glyphon does not use itself.
struct StateValue {
    bool bStage;             // texture-stage state, else render state
    DWORD dwStage;
    DWORD dwType;
    DWORD dwValue;
};
const StateValue kCallerStates[] = {
    {true, 0, D3DTSS_TEXCOORDINDEX, 1},           {true, 0, D3DTSS_COLOROP, D3DTOP_ADD},
    {true, 1, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {true, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2},
    {true, 1, D3DTSS_ALPHAOP, D3DTOP_ADD},        {true, 0, D3DTSS_COLORARG1, D3DTA_CURRENT},
    {true, 0, D3DTSS_COLORARG2, D3DTA_TEXTURE},   {true, 0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
    {true, 0, D3DTSS_ALPHAARG2, D3DTA_CURRENT},   {true, 0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {true, 0, D3DTSS_MINFILTER, D3DTEXF_NONE},
    {false, 0, D3DRS_CULLMODE, D3DCULL_CW},       {false, 0, D3DRS_FILLMODE, D3DFILL_WIREFRAME},
    {false, 0, D3DRS_FOGENABLE, TRUE},            {false, 0, D3DRS_ZENABLE, D3DZB_FALSE},
    {false, 0, D3DRS_ZFUNC, D3DCMP_LESS},         {false, 0, D3DRS_SPECULARENABLE, TRUE},
    {false, 0, D3DRS_ALPHABLENDENABLE, FALSE},    {false, 0, D3DRS_SRCBLEND, D3DBLEND_ONE},
    {false, 0, D3DRS_DESTBLEND, D3DBLEND_ZERO},   {false, 0, D3DRS_SHADEMODE, D3DSHADE_FLAT},
    {false, 0, D3DRS_ZWRITEENABLE, FALSE},
};

TEST_F(GlyphonDraw, DrawingLeavesTheCallersStateAsItWas)
{
    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    IDirect3DTexture8* lpCallerTexture = nullptr;
    ASSERT_EQ(lpDev->CreateTexture(4, 4, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &lpCallerTexture),
              D3D_OK);
    for (const StateValue& s : kCallerStates) {
        if (s.bStage)
            ASSERT_EQ(lpDev->SetTextureStageState(s.dwStage, (D3DTEXTURESTAGESTATETYPE)s.dwType,
                                                  s.dwValue),
                      D3D_OK);
        else
            ASSERT_EQ(lpDev->SetRenderState((D3DRENDERSTATETYPE)s.dwType, s.dwValue), D3D_OK);
    }
    ASSERT_EQ(lpDev->SetTexture(0, lpCallerTexture), D3D_OK);
    ASSERT_EQ(lpDev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    lpCallerTexture->AddRef();
    const ULONG nRefs = lpCallerTexture->Release();

    int n = GlyphonCreateTextWindow(10, 10, 30, "Title", "Body");
    GlyphonSetWindowFlags(n, GLYPHON_OPAQUE);
    Frame(0, [&] {
        GlyphonPrint(10, 80, 1.0f, 0xFFFFFFFF, "Print");
        GlyphonDisplayWindow(n);
    });

    for (const StateValue& s : kCallerStates) {
        SCOPED_TRACE(testing::Message()
                     << (s.bStage ? "stage " : "render state ") << s.dwStage << "/" << s.dwType);
        DWORD dwValue = 0xDEADBEEF;
        if (s.bStage)
            lpDev->GetTextureStageState(s.dwStage, (D3DTEXTURESTAGESTATETYPE)s.dwType, &dwValue);
        else
            lpDev->GetRenderState((D3DRENDERSTATETYPE)s.dwType, &dwValue);
        EXPECT_EQ(dwValue, s.dwValue);
    }
    IDirect3DBaseTexture8* lpBound = nullptr;
    lpDev->GetTexture(0, &lpBound);
    EXPECT_EQ(lpBound, static_cast<IDirect3DBaseTexture8*>(lpCallerTexture));
    if (lpBound)
        lpBound->Release();
    DWORD dwShader = 0;
    lpDev->GetVertexShader(&dwShader);
    EXPECT_EQ(dwShader, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
    lpCallerTexture->AddRef();
    EXPECT_EQ(lpCallerTexture->Release(), nRefs);   // no reference gained or lost
    lpDev->SetTexture(0, NULL);
    lpCallerTexture->Release();
}

TEST_F(GlyphonDraw, EmptyPrintAndMissingTexturesTouchNothing)
{
    // A fresh device has no vertex shader; a draw would leave Glyphon's FVF behind,
    // since a saved shader of 0 is not put back.
    GlyphonPrint(10, 10, 1.0f, 0xFFFFFFFF, "Before textures");
    DWORD dwShader = 1;
    lpDev->GetVertexShader(&dwShader);
    EXPECT_EQ(dwShader, 0u);

    ASSERT_EQ(GlyphonSetTextures(lpDev, kWidth, kHeight), 1);
    Frame(0, [&] { GlyphonPrint(10, 10, 1.0f, 0xFFFFFFFF, "%s", ""); });
    lpDev->GetVertexShader(&dwShader);
    EXPECT_EQ(dwShader, 0u);
    EXPECT_EQ(Glyphon.lpPrintVertices, nullptr);

    Frame(0, [&] { GlyphonPrint(10, 10, 1.0f, 0xFFFFFFFF, "x"); });
    lpDev->GetVertexShader(&dwShader);
    EXPECT_EQ(dwShader, GLYPHON_FVF);
}

}   // namespace
