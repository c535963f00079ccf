// Glyphon drawing: strings and text windows turned into pre-transformed, textured quads
// and drawn over the scene between a save and a restore of the device state, so the
// caller's render state is unchanged afterwards.
//
// Sections:
//   [SECTION] Geometry
//   [SECTION] Window buffers
//   [SECTION] Draw calls and render state
//   [SECTION] Public drawing functions

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include <windows.h>

#include "text/glyphon_internal.h"

namespace {

// GlyphonBuildTextQuads stops after GLYPHON_MAX_QUADS characters, so a buffer of this size holds
// whatever it writes for one string.
constexpr DWORD kPrintBufferBytes = GLYPHON_MAX_QUADS * GLYPHON_QUAD_BYTES;   // 560000

// The one-entry cache of the last string GlyphonPrint built.
struct PrintCache {
    // Empty while no string is cached. GlyphonPrint returns early on empty output, so an empty
    // entry is not mistaken for a hit.
    char szText[GLYPHON_FORMAT_SIZE];
    float fX;              // virtual units
    float fY;
    float fScale;
    D3DCOLOR dwColour;
    int nVertices;         // vertices in Glyphon.lpPrintVertices
};

// Shared by all calls, so two threads must not print at the same time.
char szPrintFormat[GLYPHON_FORMAT_SIZE];   // formatting buffer of GlyphonPrint
PrintCache Cache;

// Device state saved by GlyphonSetRenderStates(0) and put back by (1).
struct SavedStates {
    IDirect3DBaseTexture8* lpTexture;   // held without a reference
    DWORD dwTexCoordIndex0, dwColorOp0, dwColorOp1, dwAlphaOp0, dwAlphaOp1;
    DWORD dwColorArg1, dwColorArg2, dwAlphaArg1, dwAlphaArg2, dwMagFilter, dwMinFilter;
    DWORD dwCullMode, dwFillMode, dwFogEnable, dwZEnable, dwZFunc, dwSpecularEnable;
    DWORD dwAlphaBlendEnable, dwSrcBlend, dwDestBlend, dwShadeMode;
    // In Direct3D 8 this one value is either a shader handle or a vertex format code.
    DWORD dwVertexShader;
};
// There is a single set, so a save must be followed by its restore before the next save.
SavedStates Saved;

// Appends one vertex and moves the caller's pointer past it, so successive calls fill a locked
// buffer in order. The fourth value is 1 - fZ: at the depth 0 used in this file it is 1.
void WriteVertex(BYTE*& p, float x, float y, float fZ, D3DCOLOR dwColour, float u, float v)
{
    GlyphonVertex vtx = {x, y, fZ, 1 - fZ, dwColour, u, v};
    std::memcpy(p, &vtx, sizeof vtx);
    p += sizeof vtx;
}

// Creates *ppVB of nBytes if it does not exist yet; 1 when the buffer is there. A size
// beyond the 32-bit length of a vertex buffer cannot be created.
int EnsureVertexBuffer(IDirect3DVertexBuffer8** ppVB, size_t nBytes)
{
    // An existing buffer is kept whatever its size. Callers must therefore ask for the same size
    // each time, as the frames, lines and print buffer do, or release the old buffer first, as
    // BuildTitle does.
    if (*ppVB)
        return 1;
    // Checked before the cast below, which would otherwise wrap a large size to a small one and
    // give a buffer too short for its text.
    if (nBytes > std::numeric_limits<UINT>::max())
        return 0;
    return Glyphon.lpDevice->CreateVertexBuffer(UINT(nBytes), 0, GLYPHON_FVF, D3DPOOL_DEFAULT,
                                                ppVB) == D3D_OK;
}

// Builds szText into lpVB (locking nChars glyphs' worth from 0) and stores the vertex
// count in *pnVertices; false, with a count of 0, when the buffer cannot be locked.
bool BuildInto(IDirect3DVertexBuffer8* lpVB, size_t nChars, float fX, float fY, float fScale,
               D3DCOLOR dwColour, const char* szText, int* pnVertices)
{
    BYTE* pData = nullptr;
    *pnVertices = 0;
    // One quad per character is an upper bound, since spaces, '#' and line breaks write no
    // vertices. Without a discard or no-overwrite flag the lock waits for draws still using the
    // buffer, which lets GlyphonPrint refill its one buffer for several strings in a frame.
    if (lpVB->Lock(0, UINT(nChars * GLYPHON_QUAD_BYTES), &pData, 0) != D3D_OK)
        return false;
    *pnVertices = GlyphonBuildTextQuads(0, fX, fY, fScale, dwColour, szText, pData);
    lpVB->Unlock();
    return true;
}

// Replaces a title's buffer with one built from szText (none for an empty text); false
// when the buffer could not be created or filled.
bool BuildTitle(IDirect3DVertexBuffer8** ppVB, int* pnVertices, float fX, float fY, float fScale,
                D3DCOLOR dwColour, const char* szText)
{
    // A title's buffer is sized for exactly its own text and EnsureVertexBuffer does not enlarge
    // one, so the old buffer has to go before a longer title is built.
    ReleaseAndClear(*ppVB);
    *pnVertices = 0;
    size_t nLength = szText ? std::strlen(szText) : 0;
    if (nLength == 0)
        return true;
    // The order matters: the buffer must exist before it is locked. If either step fails the
    // vertex count stays 0 and GlyphonDrawText draws nothing for this title.
    return EnsureVertexBuffer(ppVB, nLength * GLYPHON_QUAD_BYTES) &&
           BuildInto(*ppVB, nLength, fX, fY, fScale, dwColour, szText, pnVertices);
}

}   // namespace

// [SECTION] Geometry

int GlyphonBuildTextQuads(float fZ, float fX, float fY, float fScale, D3DCOLOR dwColour,
                          const char* szText, BYTE* pVertices)
{
    // Positions come in as virtual units and are multiplied by the screen scale to give pixels.
    // The loop walks the string once, moving a pen and writing four vertices for each visible
    // character. The caller must provide room for them.
    const float sx = Glyphon.fScreenScaleX;
    const float sy = Glyphon.fScreenScaleY;
    // The sign of fScale picks the font. A positive value is also the size of the large font; with
    // zero or a negative value the small font is used at a fixed size, so -1 and -2 look the same.
    const bool bLarge = fScale > 0;
    const GlyphonFont& font = GlyphonFontFor(fScale);
    const float fHeight = bLarge ? GLYPHON_LARGE_HEIGHT : GLYPHON_SMALL_HEIGHT;
    const float fBias = bLarge ? GLYPHON_LARGE_BIAS : GLYPHON_SMALL_BIAS;
    // SX converts a width in texture coordinates to pixels and LH is the line height in pixels.
    // With a screen scale of 1 and fScale 0.5, SX is 127.5 and LH is 13.5.
    const float SX = bLarge ? sx * fScale * 255 : sx * 255;
    const float LH = bLarge ? sy * fScale * 27 : sy * 12;

    float fPen = fX * sx;
    const float x0 = fPen;
    float y = fY * sy;
    // The advance of the last drawn glyph, still to be added to the pen. It is applied when the
    // next glyph is drawn, so spaces in between simply add to it.
    float A = 0;
    int nVertices = 0;
    // Read as unsigned so that characters above 127 index the font tables with 128 to 255 and not
    // with negative numbers.
    const unsigned char* p = (const unsigned char*)szText;
    // The limit counts characters, including those that draw nothing, so the number of quads
    // cannot exceed it.
    for (int i = 0; i < GLYPHON_MAX_QUADS && p[i]; ++i) {
        unsigned char c = p[i];
        if (c == ' ') {
            // SX * 10 / 255 is 10 virtual units times fScale, so ten spaces at scale 1 take 100
            // units. In the small font a space takes 5 units.
            fPen += bLarge ? SX * 10 / 255 : 5 * sx;
        } else if (c == '#') {
            // '#' is not drawn; it serves as a narrow gap of 1 unit times fScale in the large
            // font, and as wide as a space in the small one.
            fPen += bLarge ? SX * 1 / 255 : 5 * sx;
        } else if (c == '\n') {
            // The pending advance is subtracted because the next glyph adds it again. With x0 = 10
            // and A = 6 the pen goes to 4, and the next glyph starts at 4 + 6 = 10, the left edge.
            fPen = x0 - A;
            y += LH;
        } else {
            fPen += A;
            const float u = font.u[c];
            const float w = font.w[c];
            const float vt = font.v[c] - fBias;
            const float fRight = fPen + SX * w;
            // The corners go top left, top right, bottom left, bottom right. The shared index
            // buffer Glyphon.lpQuadIndices refers to them by position, so this order must not
            // change alone. The texture's v falls towards the bottom of the glyph.
            WriteVertex(pVertices, fPen, y, fZ, dwColour, u, vt);
            WriteVertex(pVertices, fRight, y, fZ, dwColour, u + w, vt);
            WriteVertex(pVertices, fPen, y + LH, fZ, dwColour, u, vt - fHeight);
            WriteVertex(pVertices, fRight, y + LH, fZ, dwColour, u + w, vt - fHeight);
            nVertices += 4;
            // Digits advance by the width of '0' whatever their own width, so a changing number
            // keeps its length and columns of figures line up. The quad itself still uses the
            // digit's own width.
            A = SX * ((c >= '0' && c <= '9') ? font.w['0'] : w);
        }
    }
    // Counts only what was written: "a b" gives 8, not 12.
    return nVertices;
}

// Builds a frame as a 4 x 4 grid of vertices. The outer strips keep the border width b while the
// middle stretches with the frame, so the corners are not distorted by the window's size. Returns
// 1 when the buffer is filled, otherwise 0.
int GlyphonBuildFrame(D3DCOLOR dwColour, float fZ, float fX, float fY, float fWidth, float fHeight,
                      IDirect3DVertexBuffer8** ppVB)
{
    const float sx = Glyphon.fScreenScaleX;
    const float sy = Glyphon.fScreenScaleY;
    const float b = GLYPHON_FRAME_BORDER;
    const float X[4] = {fX * sx, (fX + b) * sx, (fX + fWidth - b) * sx, (fX + fWidth) * sx};
    const float Y[4] = {fY * sy, (fY + b) * sy, (fY + fHeight - b) * sy, (fY + fHeight) * sy};
    // Column and row of each vertex; u = texel column / 16, v = 1 - texel row / 16 for the
    // texel positions 0, 6, 10 and 16.
    static const int kCorner[GLYPHON_FRAME_VERTICES][2] = {
        {0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1},
        {2, 2}, {3, 2}, {2, 3}, {3, 3}, {1, 3}, {1, 2}, {0, 3}, {0, 2},
    };
    static const float kTexel[4] = {0, 0.375f, 0.625f, 1};

    if (!EnsureVertexBuffer(ppVB, GLYPHON_FRAME_VERTICES * GLYPHON_VERTEX_SIZE))
        return 0;
    BYTE* pData = nullptr;
    // Offset and size 0 lock the whole buffer.
    if ((*ppVB)->Lock(0, 0, &pData, 0) != D3D_OK)
        return 0;
    for (const auto& corner : kCorner)
        WriteVertex(pData, X[corner[0]], Y[corner[1]], fZ, dwColour, kTexel[corner[0]],
                    1 - kTexel[corner[1]]);
    (*ppVB)->Unlock();
    return 1;
}

// [SECTION] Window buffers

float GlyphonTitleHeight(const TextWindow* pWin)
{
    // Without a title the height is 0, so the body moves up to the window's own position.
    if (!(pWin->dwFlags & GLYPHON_WF_TITLE))
        return 0;
    // A title scale of 0.6 gives 0.6 * 23.5 + 16 = 30.1 units.
    return pWin->fTitleScale < 0 ? 24 : pWin->fTitleScale * 23.5f + 16;
}

// Rebuilds both title texts, trying the right one even if the left one failed. The index must
// belong to the pool, because the record is used unchecked; GlyphonDisplayWindow tests it
// beforehand.
int GlyphonUpdateTitle(int nWin)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    const float fTitleY = pWin->fPosY + 7;
    const bool bLeft = BuildTitle(&pWin->lpTitleLeftVB, &pWin->nTitleLeftVertices, pWin->fPosX + 6,
                                  fTitleY, pWin->fTitleScale, pWin->dwTitleLeftColour,
                                  pWin->pszTitleLeft);
    const float fRightWidth = GlyphonMeasureString(pWin->fTitleScale, pWin->pszTitleRight);
    // The right text ends 6 units before the window's right edge, but does not start left of
    // fTitleRightMin. With a width of 200 and a text of 50 the offset is 144; a minimum of 160
    // would move it to 160, ending at 210, beyond the edge.
    float fOffset = pWin->fWidth - fRightWidth - 6;
    if (fOffset < pWin->fTitleRightMin)
        fOffset = pWin->fTitleRightMin;
    const bool bRight = BuildTitle(&pWin->lpTitleRightVB, &pWin->nTitleRightVertices,
                                   pWin->fPosX + fOffset, fTitleY, pWin->fTitleScale,
                                   pWin->dwTitleRightColour, pWin->pszTitleRight);
    return bLeft && bRight;
}

int GlyphonUpdateLines(int nWin)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    // A record without a text buffer has nothing to build. Reporting success keeps it from holding
    // the window marked for update.
    if (!pWin->pszText)
        return 1;
    int bBuilt = 1;
    const float fTop = pWin->fPosY + GlyphonTitleHeight(pWin) + 6;
    // The large font advances 29 units per line at scale 1 although its quads are 27 high, which
    // leaves a gap of 2. The small font's lines of 12 touch.
    const float fPitch = pWin->fTextScale > 0 ? 29 * pWin->fTextScale : 12;
    for (DWORD i = 0; i < pWin->dwLines; ++i) {
        const char* szLine = pWin->pszText + i * pWin->dwLineSize;
        // The last byte of a row is left for the terminator, so the scan stops there and cannot
        // run on into the next row.
        size_t nLength = strnlen(szLine, pWin->dwLineSize - 1);
        if (nLength == 0) {
            // An empty line gives its buffer back, and the count of 0 makes GlyphonDrawText skip
            // it.
            ReleaseAndClear(pWin->lpLineVB[i]);
            pWin->nLineVertices[i] = 0;
            continue;
        }
        // Cleared first, so that a failed creation does not leave the count of the previous text
        // behind.
        pWin->nLineVertices[i] = 0;
        // The size covers a full row and not just the present text, so the buffer can be kept when
        // the line changes. After a failure the loop goes on with the remaining lines and only the
        // result records it.
        if (!EnsureVertexBuffer(&pWin->lpLineVB[i],
                                size_t(pWin->dwLineSize) * GLYPHON_QUAD_BYTES) ||
            !BuildInto(pWin->lpLineVB[i], nLength, pWin->fPosX + 6, fTop + i * fPitch,
                       pWin->fTextScale, pWin->dwTextColour, szLine, &pWin->nLineVertices[i]))
            bBuilt = 0;
    }
    return bBuilt;
}

// [SECTION] Draw calls and render state

void GlyphonDrawFrame(int nWin, IDirect3DVertexBuffer8* lpVB)
{
    IDirect3DDevice8* lpDev = Glyphon.lpDevice;
    const DWORD dwFlags = TextWindows[nWin].dwFlags;
    const int bOpaque = (dwFlags & GLYPHON_WF_OPAQUE) ? 1 : 0;
    const int bPlain = (dwFlags & GLYPHON_WF_PLAIN_FRAME) ? 1 : 0;
    // Blending is switched back on below without asking for its earlier state, so this must run
    // between GlyphonSetRenderStates' save and restore, where blending is on.
    if (bOpaque)
        lpDev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    lpDev->SetStreamSource(0, lpVB, GLYPHON_VERTEX_SIZE);
    lpDev->SetIndices(Glyphon.lpFrameIndices, 0);
    // Texture 0 is the font. Frames use 1 (blended), 2 (blended, plain), 3 (opaque) and 4 (opaque,
    // plain).
    lpDev->SetTexture(0, Glyphon.lpTexture[1 + 2 * bOpaque + bPlain]);
    lpDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, GLYPHON_FRAME_VERTICES, 0,
                                GLYPHON_FRAME_TRIANGLES);
    if (bOpaque)
        lpDev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

void GlyphonDrawText(IDirect3DVertexBuffer8* lpVB, int nVertices)
{
    IDirect3DDevice8* lpDev = Glyphon.lpDevice;
    lpDev->SetStreamSource(0, lpVB, GLYPHON_VERTEX_SIZE);
    lpDev->SetIndices(Glyphon.lpQuadIndices, 0);
    lpDev->SetTexture(0, Glyphon.lpTexture[0]);
    // Four vertices make two triangles, hence half the count: 8 vertices give 4 triangles. With a
    // count of 0 there may be no buffer at all, as for an empty title, so nothing is drawn.
    if (nVertices != 0)
        lpDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, nVertices, 0, nVertices / 2);
}

// Saves the states and sets those for drawing text, or puts the saved ones back. A second save
// without a restore in between would replace the caller's states with the ones set here.
void GlyphonSetRenderStates(int nMode)
{
    IDirect3DDevice8* lpDev = Glyphon.lpDevice;
    SavedStates& s = Saved;
    if (nMode == GLYPHON_STATES_SAVE_AND_SET) {
        s.lpTexture = nullptr;
        lpDev->GetTexture(0, &s.lpTexture);
        // GetTexture adds a reference, which is given up at once so that none leaks. The caller
        // must keep its texture alive until the restore sets it again.
        if (s.lpTexture)
            s.lpTexture->Release();
        lpDev->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &s.dwTexCoordIndex0);
        lpDev->GetTextureStageState(0, D3DTSS_COLOROP, &s.dwColorOp0);
        lpDev->GetTextureStageState(1, D3DTSS_COLOROP, &s.dwColorOp1);
        lpDev->GetTextureStageState(0, D3DTSS_ALPHAOP, &s.dwAlphaOp0);
        lpDev->GetTextureStageState(1, D3DTSS_ALPHAOP, &s.dwAlphaOp1);
        lpDev->GetTextureStageState(0, D3DTSS_COLORARG1, &s.dwColorArg1);
        lpDev->GetTextureStageState(0, D3DTSS_COLORARG2, &s.dwColorArg2);
        lpDev->GetTextureStageState(0, D3DTSS_ALPHAARG1, &s.dwAlphaArg1);
        lpDev->GetTextureStageState(0, D3DTSS_ALPHAARG2, &s.dwAlphaArg2);
        lpDev->GetTextureStageState(0, D3DTSS_MAGFILTER, &s.dwMagFilter);
        lpDev->GetTextureStageState(0, D3DTSS_MINFILTER, &s.dwMinFilter);
        lpDev->GetRenderState(D3DRS_CULLMODE, &s.dwCullMode);
        lpDev->GetRenderState(D3DRS_FILLMODE, &s.dwFillMode);
        lpDev->GetRenderState(D3DRS_FOGENABLE, &s.dwFogEnable);
        lpDev->GetRenderState(D3DRS_ZENABLE, &s.dwZEnable);
        lpDev->GetRenderState(D3DRS_ZFUNC, &s.dwZFunc);
        lpDev->GetRenderState(D3DRS_SPECULARENABLE, &s.dwSpecularEnable);
        lpDev->GetRenderState(D3DRS_ALPHABLENDENABLE, &s.dwAlphaBlendEnable);
        lpDev->GetRenderState(D3DRS_SRCBLEND, &s.dwSrcBlend);
        lpDev->GetRenderState(D3DRS_DESTBLEND, &s.dwDestBlend);
        lpDev->GetRenderState(D3DRS_SHADEMODE, &s.dwShadeMode);
        lpDev->GetVertexShader(&s.dwVertexShader);

        lpDev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        // Every pixel passes the depth test, so text covers the scene whatever its depth, and
        // among text and frames the last one drawn is on top.
        lpDev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        lpDev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        // Switching stage 1 off ends the texture stages there, leaving only stage 0 to decide the
        // colour.
        lpDev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        lpDev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Texture and vertex colour are multiplied, so a white texel takes on the colour asked
        // for, and the alpha in dwColour fades the whole glyph.
        lpDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        lpDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        lpDev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        lpDev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        lpDev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        lpDev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        lpDev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        lpDev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        lpDev->SetRenderState(D3DRS_FOGENABLE, FALSE);
        lpDev->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        lpDev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        lpDev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        lpDev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        lpDev->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        // With culling off the winding of the triangles does not matter.
        lpDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        lpDev->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        lpDev->SetVertexShader(GLYPHON_FVF);
    } else if (nMode == GLYPHON_STATES_RESTORE) {
        lpDev->SetRenderState(D3DRS_ZENABLE, s.dwZEnable);
        lpDev->SetRenderState(D3DRS_ZFUNC, s.dwZFunc);
        lpDev->SetRenderState(D3DRS_FOGENABLE, s.dwFogEnable);
        lpDev->SetRenderState(D3DRS_SPECULARENABLE, s.dwSpecularEnable);
        lpDev->SetRenderState(D3DRS_ALPHABLENDENABLE, s.dwAlphaBlendEnable);
        lpDev->SetRenderState(D3DRS_SRCBLEND, s.dwSrcBlend);
        lpDev->SetRenderState(D3DRS_DESTBLEND, s.dwDestBlend);
        lpDev->SetRenderState(D3DRS_SHADEMODE, s.dwShadeMode);
        lpDev->SetRenderState(D3DRS_CULLMODE, s.dwCullMode);
        lpDev->SetRenderState(D3DRS_FILLMODE, s.dwFillMode);
        lpDev->SetTexture(0, s.lpTexture);
        lpDev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, s.dwTexCoordIndex0);
        lpDev->SetTextureStageState(0, D3DTSS_COLOROP, s.dwColorOp0);
        lpDev->SetTextureStageState(1, D3DTSS_COLOROP, s.dwColorOp1);
        lpDev->SetTextureStageState(0, D3DTSS_ALPHAOP, s.dwAlphaOp0);
        lpDev->SetTextureStageState(1, D3DTSS_ALPHAOP, s.dwAlphaOp1);
        lpDev->SetTextureStageState(0, D3DTSS_COLORARG1, s.dwColorArg1);
        lpDev->SetTextureStageState(0, D3DTSS_COLORARG2, s.dwColorArg2);
        lpDev->SetTextureStageState(0, D3DTSS_ALPHAARG1, s.dwAlphaArg1);
        lpDev->SetTextureStageState(0, D3DTSS_ALPHAARG2, s.dwAlphaArg2);
        lpDev->SetTextureStageState(0, D3DTSS_MINFILTER, s.dwMinFilter);
        lpDev->SetTextureStageState(0, D3DTSS_MAGFILTER, s.dwMagFilter);
        // A saved 0 is neither a shader handle nor a vertex format, so there is nothing to select.
        if (s.dwVertexShader != 0)
            lpDev->SetVertexShader(s.dwVertexShader);
    }
}

// [SECTION] Public drawing functions

void GlyphonPrint(float fX, float fY, float fScale, D3DCOLOR dwColour, const char* szFormat, ...)
{
    if (!szFormat)
        return;
    va_list args;
    va_start(args, szFormat);
    int n = std::vsnprintf(szPrintFormat, sizeof szPrintFormat, szFormat, args);
    va_end(args);
    // Returns before the states are saved, so the save and the restore below stay paired. Output
    // longer than the buffer is cut by vsnprintf, and the cut text is still printed.
    if (n <= 0 || !Glyphon.bTexturesCreated)
        return;

    GlyphonSetRenderStates(GLYPHON_STATES_SAVE_AND_SET);
    // Print positions are coarser than virtual units. The position (5, 55) becomes (32, 264),
    // which is 6.4 units per step across and 4.8 down.
    const float x = fX * GLYPHON_UNITS_X;
    const float y = fY * GLYPHON_UNITS_Y;
    PrintCache& c = Cache;
    // The buffer is tested as well as the text, because a remembered string is of no use once its
    // vertices have been released.
    if (Glyphon.lpPrintVertices && std::strcmp(szPrintFormat, c.szText) == 0 && c.fX == x &&
        c.fY == y && c.fScale == fScale && c.dwColour == dwColour) {
        GlyphonDrawText(Glyphon.lpPrintVertices, c.nVertices);
    } else {
        // The cache names the string only once its vertices are in the buffer, so a
        // string whose build failed is built again on the next call.
        c.szText[0] = 0;
        c.fX = x;
        c.fY = y;
        c.fScale = fScale;
        c.dwColour = dwColour;
        c.nVertices = 0;
        if (EnsureVertexBuffer(&Glyphon.lpPrintVertices, kPrintBufferBytes) &&
            BuildInto(Glyphon.lpPrintVertices, std::strlen(szPrintFormat), x, y, fScale, dwColour,
                      szPrintFormat, &c.nVertices)) {
            // Both arrays have GLYPHON_FORMAT_SIZE bytes, so the terminator is copied along.
            std::memcpy(c.szText, szPrintFormat, sizeof c.szText);
            GlyphonDrawText(Glyphon.lpPrintVertices, c.nVertices);
        }
    }
    // Reached after a failed build too, so the caller's states come back in either case.
    GlyphonSetRenderStates(GLYPHON_STATES_RESTORE);
}

void GlyphonDisplayWindow(int nWin)
{
    if (!Glyphon.bInitialised) {
        OutputDebugStringA(
            "GlyphonDisplayWindow : You must call GlyphonSetTextures() at least ONCE\n"
            "before using this function!!!\n");
        return;
    }
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    // Between a release of the textures and the next creation there is no device to draw with.
    if (!pWin || !(pWin->dwFlags & GLYPHON_WF_IN_USE) || !Glyphon.bTexturesCreated)
        return;

    const float TH = GlyphonTitleHeight(pWin);
    if (pWin->bNeedsUpdate) {
        // A buffer that could not be created or filled leaves the window marked, so the
        // next display builds it again.
        int bBuilt = GlyphonUpdateTitle(nWin);
        // Using &= on separate calls attempts all parts even after one has failed. Without a title
        // TH is 0; this frame is then still built, but the title flag below keeps it from being
        // drawn.
        bBuilt &= GlyphonBuildFrame(pWin->dwTitleBarColour, 0, pWin->fPosX, pWin->fPosY,
                                    pWin->fWidth, TH, &pWin->lpTitleFrameVB);
        bBuilt &= GlyphonUpdateLines(nWin);
        bBuilt &= GlyphonBuildFrame(pWin->dwWindowColour, 0, pWin->fPosX, pWin->fPosY + TH,
                                    pWin->fWidth, pWin->fHeight, &pWin->lpWindowFrameVB);
        pWin->bNeedsUpdate = !bBuilt;
    }

    GlyphonSetRenderStates(GLYPHON_STATES_SAVE_AND_SET);
    const bool bFrames = !(pWin->dwFlags & GLYPHON_WF_NO_FRAME);
    if (pWin->dwFlags & GLYPHON_WF_TITLE) {
        // Frames come before their texts, since a frame drawn later would cover them.
        if (bFrames)
            GlyphonDrawFrame(nWin, pWin->lpTitleFrameVB);
        GlyphonDrawText(pWin->lpTitleLeftVB, pWin->nTitleLeftVertices);
        GlyphonDrawText(pWin->lpTitleRightVB, pWin->nTitleRightVertices);
    }
    if (pWin->dwFlags & GLYPHON_WF_BODY) {
        if (bFrames)
            GlyphonDrawFrame(nWin, pWin->lpWindowFrameVB);
        for (DWORD i = 0; i < pWin->dwLines; ++i)
            GlyphonDrawText(pWin->lpLineVB[i], pWin->nLineVertices[i]);
    }
    GlyphonSetRenderStates(GLYPHON_STATES_RESTORE);
}

void GlyphonGetScreenSize(int* pnWidth, int* pnHeight)
{
    *pnWidth = (int)(Glyphon.fScreenScaleX * 640);
    *pnHeight = (int)(Glyphon.fScreenScaleY * 480);
}
