// Lumavane, the colour-precision demonstration: its command ids, its process-wide
// state and the per-frame steps, shared by the application file and its tests.
#pragma once

#include "demo/resource.h"
#include "shell/shell.h"

#define LUMAVANE_PAGES              4
#define LUMAVANE_TRIANGLES          20
#define LUMAVANE_DIVIDER_WIDTH      3       // pixels
#define LUMAVANE_FLAG_PAUSED        0x2u    // dwDemoFlags bit
#define LUMAVANE_FVF                (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)
#define LUMAVANE_TRIANGLE_COLOUR    0xFF0F091Fu  // alpha 255, red 15, green 9, blue 31
#define LUMAVANE_TEXT_COLOUR        0xC8C8C8FFu

// A pre-transformed, coloured vertex (20 bytes).
struct LumavaneVertex {
    float    x;                     // pixels
    float    y;                     // pixels
    float    z;
    float    rhw;
    D3DCOLOR dwColour;
};
static_assert(sizeof(LumavaneVertex) == 20, "LumavaneVertex must be 20 bytes");

extern int                    nPage;            // current page, 0 to 3
extern BOOL                   bShowHelp;        // the current page's help window is drawn
extern DWORD                  dwDemoFlags;      // LUMAVANE_FLAG_PAUSED
extern float                  fTime;            // animation time, seconds
extern DWORD                  dwLastTick;       // GetTickCount of the previous time step
extern int                    nHelpWindow[LUMAVANE_PAGES];  // text window of each page
extern DWORD                  dwViewWidth;      // render size given to InitView, pixels
extern DWORD                  dwViewHeight;
extern D3DADAPTER_IDENTIFIER8 AdapterIdentifier;  // adapter 0, whichever adapter is in use
extern D3DVIEWPORT8           vpFull;           // whole target
extern D3DVIEWPORT8           vpLeft;           // left of the split
extern D3DVIEWPORT8           vpRight;          // right of the split
extern LumavaneVertex         TriangleVertices[3 * LUMAVANE_TRIANGLES];  // triangle n at 3n..3n+2
extern LumavaneVertex         DividerVertices[4];  // strip of the bar between the halves

// Advances fTime by the time since the previous call (nothing while paused).
void LumavaneTimeStep(void);
// Places the corners of every triangle for the current fTime and view size.
void LumavaneAnimate(void);
