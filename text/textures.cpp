// Glyphon device objects: the screen scale, the five textures made from the compiled-in
// data, the two shared index buffers, and measuring strings with the glyph tables.
#include <cctype>
#include <cstring>

#include "text/glyphon_internal.h"

GlyphonState Glyphon;

namespace {

constexpr DWORD kQuadIndexBytes = GLYPHON_MAX_QUADS * 6 * sizeof(WORD);   // 60000
constexpr DWORD kFrameIndexBytes = GLYPHON_FRAME_TRIANGLES * 3 * sizeof(WORD);   // 108

// The frame's 18 triangles over the 16 vertices laid out by GlyphonBuildFrame.
const WORD kFrameIndices[GLYPHON_FRAME_TRIANGLES * 3] = {
    0, 2, 1,    2, 3, 1,    2, 4, 3,    4, 5, 3,    4, 6, 5,    6, 7, 5,
    5, 7, 8,    7, 9, 8,    8, 9, 10,   9, 11, 10,  8, 10, 12,  8, 12, 13,
    13, 12, 14, 13, 14, 15, 13, 15, 3,  1, 3, 15,   3, 5, 13,   5, 8, 13,
};

// Creates a 16-bit index buffer of dwBytes and fills it through fill(indices).
template <typename Fill>
int CreateIndices(IDirect3DIndexBuffer8** ppIB, DWORD dwBytes, Fill fill)
{
    if (Glyphon.lpDevice->CreateIndexBuffer(dwBytes, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, ppIB) !=
        D3D_OK)
        return 0;
    BYTE* pData = nullptr;
    if ((*ppIB)->Lock(0, 0, &pData, 0) != D3D_OK)
        return 0;
    fill(reinterpret_cast<WORD*>(pData));
    (*ppIB)->Unlock();
    return 1;
}

// Releases the textures, the index buffers and the print buffer: everything a creation
// makes, also after one that failed half-way.
void ReleaseDeviceObjects()
{
    ReleaseAndClear(Glyphon.lpQuadIndices);
    ReleaseAndClear(Glyphon.lpFrameIndices);
    ReleaseAndClear(Glyphon.lpPrintVertices);
    for (IDirect3DTexture8*& lpTex : Glyphon.lpTexture)
        ReleaseAndClear(lpTex);
}

}   // namespace

int GlyphonSetTextures(IDirect3DDevice8* lpDev, DWORD dwScreenWidth, DWORD dwScreenHeight)
{
    Glyphon.fScreenScaleX = (float)dwScreenWidth * 0.0015625f;
    Glyphon.fScreenScaleY = (float)dwScreenHeight * 0.0020833334f;
    if (Glyphon.bTexturesCreated)
        return 1;

    Glyphon.bInitialised = 0;
    Glyphon.lpDevice = lpDev;
    int bOk = 1;
    for (int i = 1; i <= 4 && bOk; ++i)
        bOk = GlyphonUploadTexture(i, GlyphonWindowBlobs[i - 1], GLYPHON_BLOB_TEXELS, 0);
    bOk = bOk && GlyphonUploadTexture(0, GlyphonFontImage, GLYPHON_FONT_IMAGE_SIZE, 1);
    bOk = bOk && CreateIndices(&Glyphon.lpQuadIndices, kQuadIndexBytes, [](WORD* p) {
        for (int q = 0; q < GLYPHON_MAX_QUADS; ++q) {
            WORD w = WORD(4 * q);
            const WORD quad[6] = {w, WORD(w + 1), WORD(w + 3), WORD(w + 3), WORD(w + 2), w};
            std::memcpy(p + 6 * q, quad, sizeof quad);
        }
    });
    bOk = bOk && CreateIndices(&Glyphon.lpFrameIndices, kFrameIndexBytes, [](WORD* p) {
              std::memcpy(p, kFrameIndices, sizeof kFrameIndices);
          });
    if (!bOk) {
        ReleaseDeviceObjects();
        return 0;
    }

    Glyphon.bInitialised = 1;
    Glyphon.bTexturesCreated = 1;
    for (TextWindow& win : TextWindows)
        win.bNeedsUpdate = 1;
    return 1;
}

int GlyphonUploadTexture(int nIndex, const unsigned char* pData, int nSize, int nMode)
{
    IDirect3DTexture8*& lpTex = Glyphon.lpTexture[nIndex];
    if (Glyphon.lpDevice->CreateTexture(nSize, nSize, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                        &lpTex) != D3D_OK)
        return 0;
    D3DLOCKED_RECT locked;
    if (lpTex->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        return 0;
    const int nTexels = nSize * nSize;
    for (int k = 0; k < nTexels; ++k) {
        WORD wTexel;
        if (nMode == 0) {
            // Blob texels store the alpha nibble inverted.
            wTexel = WORD((pData[16 + 2 * k] | (pData[17 + 2 * k] << 8)) ^ 0xF000);
        } else {
            // Texture row r takes image row r + 1; the last row has no image row and stays
            // transparent. Coverage goes to alpha (high nibble) and red (low nibble).
            int nOffset = nSize + k;
            BYTE b = nOffset < nTexels ? pData[nOffset] : 0;
            wTexel = WORD((b << 8) | 0x0FFF);
        }
        BYTE* pRow = static_cast<BYTE*>(locked.pBits) + (k / nSize) * locked.Pitch;
        reinterpret_cast<WORD*>(pRow)[k % nSize] = wTexel;
    }
    lpTex->UnlockRect(0);
    return 1;
}

void GlyphonReleaseTextures()
{
    if (!Glyphon.bTexturesCreated)
        return;
    for (TextWindow& win : TextWindows)
        GlyphonReleaseWindowBuffers(&win);
    ReleaseDeviceObjects();
    Glyphon.bTexturesCreated = 0;
}

// A scale of 0 is treated as negative (the small font) by drawing and measuring alike.
const GlyphonFont& GlyphonFontFor(float fScale)
{
    return fScale > 0 ? GlyphonLargeFont : GlyphonSmallFont;
}

float GlyphonMeasureString(float fScale, const char* szText)
{
    if (!szText)
        return 0;
    const GlyphonFont& font = GlyphonFontFor(fScale);
    const bool bLarge = fScale > 0;
    float fWidth = 0;
    for (const unsigned char* p = (const unsigned char*)szText; *p; ++p) {
        unsigned char c = std::isdigit(*p) ? '0' : *p;
        if (c == ' ')
            fWidth += bLarge ? 10 * fScale : 5;
        else
            fWidth += bLarge ? 255 * fScale * font.w[c] : 255 * font.w[c];
    }
    return fWidth;
}

float GlyphonGetLength(float fScale, const char* szText)
{
    if (!szText)
        return 0;
    if (fScale <= 0)
        return GlyphonMeasureString(fScale, szText);
    float fLength = 0;
    for (const unsigned char* p = (const unsigned char*)szText; *p; ++p) {
        unsigned char c = (*p == ' ' || std::isdigit(*p)) ? '0' : *p;
        fLength += 40 * fScale * GlyphonLargeFont.w[c];
        if (c == 'i' || c == 'j' || c == 'l')
            fLength += 0.4f * fScale;
    }
    return fLength;
}
