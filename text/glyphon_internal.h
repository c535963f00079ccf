// Glyphon's private state and the functions its three modules share. Tests may read it.
#pragma once

#include "text/glyphon.h"
#include "text/glyphon_data.h"

constexpr int GLYPHON_TEXTURES = 5;                  // font texture + four window textures
constexpr int GLYPHON_VERTEX_SIZE = sizeof(GlyphonVertex);
constexpr int GLYPHON_QUAD_BYTES = 4 * GLYPHON_VERTEX_SIZE;   // 112: one glyph
constexpr int GLYPHON_FRAME_VERTICES = 16;
constexpr int GLYPHON_FRAME_TRIANGLES = 18;
constexpr float GLYPHON_FRAME_BORDER = 6.0f;         // virtual units

// Modes of GlyphonSetRenderStates.
constexpr int GLYPHON_STATES_SAVE_AND_SET = 0;
constexpr int GLYPHON_STATES_RESTORE = 1;

// The text tool's device state, one per process.
struct GlyphonState {
    IDirect3DDevice8* lpDevice;                      // device of the last creation
    float fScreenScaleX;                             // pixels per virtual unit across
    float fScreenScaleY;                             // pixels per virtual unit down
    IDirect3DTexture8* lpTexture[GLYPHON_TEXTURES];  // 0 font, 1-4 window textures
    IDirect3DIndexBuffer8* lpQuadIndices;            // two triangles for each of 5000 quads
    IDirect3DIndexBuffer8* lpFrameIndices;           // the 18 triangles of a window frame
    IDirect3DVertexBuffer8* lpPrintVertices;         // vertices of GlyphonPrint
    int bTexturesCreated;                            // textures and index buffers exist
    int bInitialised;                                // a complete set was created at least once
};

extern GlyphonState Glyphon;
extern TextWindow TextWindows[MAX_WINDOWS];

// Releases a Direct3D interface if there is one and clears the pointer.
template <typename T>
void ReleaseAndClear(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Textures (textures.cpp).
int GlyphonUploadTexture(int nIndex, const unsigned char* pData, int nSize, int nMode);
const GlyphonFont& GlyphonFontFor(float fScale);     // large font for positive scales

// Windows (windows.cpp): the record of a valid index, or NULL.
TextWindow* GlyphonWindowRecord(int nWin);
void GlyphonReleaseWindowBuffers(TextWindow* pWin);

// Drawing (drawing.cpp). Positions in virtual units.
int GlyphonBuildTextQuads(float fZ, float fX, float fY, float fScale, D3DCOLOR dwColour,
                          const char* szText, BYTE* pVertices);
// The builders return 1 when every buffer they need was created and filled.
int GlyphonBuildFrame(D3DCOLOR dwColour, float fZ, float fX, float fY, float fWidth, float fHeight,
                      IDirect3DVertexBuffer8** ppVB);
int GlyphonUpdateTitle(int nWin);
int GlyphonUpdateLines(int nWin);
void GlyphonDrawFrame(int nWin, IDirect3DVertexBuffer8* lpVB);
void GlyphonDrawText(IDirect3DVertexBuffer8* lpVB, int nVertices);
void GlyphonSetRenderStates(int nMode);
float GlyphonTitleHeight(const TextWindow* pWin);    // 0 when the title bar is hidden
