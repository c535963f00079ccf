// Glyphon: on-screen text and framed text windows drawn over a Direct3D 8 scene with
// pre-transformed, textured quads. Positions and sizes given to the public functions
// are in percent of the screen; records hold units of a virtual 640 x 480 screen that
// GlyphonSetTextures scales to the back-buffer size.
#pragma once

#include <d3d8.h>

// [SECTION] Capacities and constants

constexpr int MAX_WINDOWS = 500;               // text-window pool; index 0 is never handed out
constexpr int GLYPHON_MAX_LINES = 255;         // lines of one window (size of the line arrays)
constexpr int GLYPHON_MAX_QUADS = 5000;        // longest string drawn by one call, in glyphs
constexpr int GLYPHON_FORMAT_SIZE = 5000;  // formatting buffer of GlyphonPrint / GlyphonWindowPrint
constexpr int GLYPHON_TITLE_SIZE = 1000;       // allocation of each title text
constexpr DWORD GLYPHON_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 324

// Virtual units per percent of the screen.
constexpr float GLYPHON_UNITS_X = 6.4f;
constexpr float GLYPHON_UNITS_Y = 4.8f;

// Glyph-table geometry of the two fonts (texture units; one texel is 1/256).
constexpr float GLYPHON_LARGE_HEIGHT = 0.11372549f;   // 29/255
constexpr float GLYPHON_LARGE_BIAS = 0.004347826f;    // 1/230
constexpr float GLYPHON_SMALL_HEIGHT = 0.047058824f;  // 12/255
constexpr float GLYPHON_SMALL_BIAS = 0.0001f;

// Glyph codes of the window-control symbols (both fonts).
constexpr unsigned char GLYPHON_CHAR_ARROW_LEFT = 1;
constexpr unsigned char GLYPHON_CHAR_ARROW_RIGHT = 2;
constexpr unsigned char GLYPHON_CHAR_BOX_SMALL = 3;
constexpr unsigned char GLYPHON_CHAR_BOX_LARGE = 4;

// TextWindow.dwFlags bits.
constexpr DWORD GLYPHON_WF_IN_USE = 0x01;
constexpr DWORD GLYPHON_WF_BODY = 0x02;        // body shown
constexpr DWORD GLYPHON_WF_TITLE = 0x04;       // title bar shown
constexpr DWORD GLYPHON_WF_OPAQUE = 0x10;      // frames without alpha blending, opaque centre
constexpr DWORD GLYPHON_WF_NO_FRAME = 0x20;    // only the texts are drawn
constexpr DWORD GLYPHON_WF_AUTO_SIZE = 0x40;   // size follows the text after every print
constexpr DWORD GLYPHON_WF_PLAIN_FRAME = 0x80; // flat texture instead of the bevelled one

// Commands of GlyphonSetWindowFlags (combinable).
constexpr DWORD GLYPHON_SHOW_BODY = 0x01;
constexpr DWORD GLYPHON_HIDE_BODY = 0x02;
constexpr DWORD GLYPHON_SHOW_TITLE = 0x04;
constexpr DWORD GLYPHON_HIDE_TITLE = 0x08;
constexpr DWORD GLYPHON_OPAQUE = 0x10;
constexpr DWORD GLYPHON_NO_FRAME = 0x20;
constexpr DWORD GLYPHON_AUTO_SIZE = 0x40;
constexpr DWORD GLYPHON_PLAIN_FRAME = 0x80;

// Modes of GlyphonAdjustWindowSize.
constexpr int GLYPHON_ADJUST_BOTH = 0;
constexpr int GLYPHON_ADJUST_WIDTH = 1;
constexpr int GLYPHON_ADJUST_HEIGHT = 2;

// [SECTION] Records

// The vertex of all Glyphon drawing: pre-transformed, coloured, textured (28 bytes).
struct GlyphonVertex {
    float fScreenX;       // pixels
    float fScreenY;       // pixels
    float fZ;             // depth, always 0
    float fRHW;           // 1 - fZ
    D3DCOLOR dwColour;    // ARGB, the same for a whole string or frame
    float fTu;
    float fTv;
};
static_assert(sizeof(GlyphonVertex) == 28, "GlyphonVertex must be 28 bytes");

// One record of the text-window pool.
struct TextWindow {
    DWORD dwFlags;                            // GLYPHON_WF_* bits
    int bNeedsUpdate;                         // vertex buffers must be rebuilt before drawing
    char* pszText;                            // dwLines lines of dwLineSize bytes, zero-ended
    DWORD dwLineSize;                         // columns + 1
    DWORD dwLines;                            // at most GLYPHON_MAX_LINES
    DWORD dwCursor;                           // offset in pszText of the next character
    float fTitleScale;                        // sign chooses the font
    float fTitleRightMin;                     // left title width + 10, virtual units
    D3DCOLOR dwTitleLeftColour;
    D3DCOLOR dwTitleRightColour;
    D3DCOLOR dwTitleBarColour;
    char* pszTitleLeft;                       // GLYPHON_TITLE_SIZE bytes
    char* pszTitleRight;                      // GLYPHON_TITLE_SIZE bytes
    int nTitleLeftVertices;
    int nTitleRightVertices;
    IDirect3DVertexBuffer8* lpTitleLeftVB;
    IDirect3DVertexBuffer8* lpTitleRightVB;
    float fTextScale;                         // body text scale; sign chooses the font
    D3DCOLOR dwTextColour;
    D3DCOLOR dwWindowColour;                  // body frame colour
    float fPosX;                              // left edge, virtual units
    float fPosY;                              // top edge, virtual units
    float fWidth;                             // virtual units
    float fHeight;                            // body height (title bar above it), virtual units
    int nLineVertices[GLYPHON_MAX_LINES];
    IDirect3DVertexBuffer8* lpLineVB[GLYPHON_MAX_LINES];
    IDirect3DVertexBuffer8* lpTitleFrameVB;
    IDirect3DVertexBuffer8* lpWindowFrameVB;
};

// [SECTION] Textures and measuring

int GlyphonSetTextures(IDirect3DDevice8* lpDev, DWORD dwScreenWidth, DWORD dwScreenHeight);
void GlyphonReleaseTextures();
float GlyphonMeasureString(float fScale, const char* szText);   // virtual units
float GlyphonGetLength(float fScale, const char* szText);       // percent of the screen width

// [SECTION] Text windows

int GlyphonCreateWindow(DWORD dwColumns, DWORD dwRows);
int GlyphonCreateTextWindow(float fX, float fY, DWORD dwColumns, const char* szTitle,
                            const char* szText);
void GlyphonSetWindow(int nWin, D3DCOLOR dwWindowColour, D3DCOLOR dwTextColour, float fTextScale,
                      float fX, float fY, float fWidth, float fHeight);
void GlyphonSetWindowTitle(int nWin, D3DCOLOR dwTitleBarColour, float fTitleScale,
                           D3DCOLOR dwLeftColour, const char* szLeft, D3DCOLOR dwRightColour,
                           const char* szRight);
void GlyphonSetWindowFlags(int nWin, DWORD dwCommand);
void GlyphonWindowPrint(int nWin, const char* szFormat, ...)
    __attribute__((format(printf, 2, 3)));
// Appends szText at the cursor exactly as GlyphonWindowPrint would, without formatting.
void GlyphonWindowWrite(int nWin, const char* szText);
void GlyphonAdjustWindowSize(int nWin, int nMode);
void GlyphonClearWindow(int nWin);
void GlyphonDeleteWindow(int nWin);
void GlyphonDeleteAllWindows();

// [SECTION] Drawing

void GlyphonPrint(float fX, float fY, float fScale, D3DCOLOR dwColour, const char* szFormat, ...)
    __attribute__((format(printf, 5, 6)));
void GlyphonDisplayWindow(int nWin);
void GlyphonGetScreenSize(int* pnWidth, int* pnHeight);
