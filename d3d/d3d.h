// Direct3D device management: the inventory of adapters and display modes, the choice
// of device type and depth format, the validation of the rendering variables, device
// creation and release, the per-frame render, and reinitialisation at the
// application's request.
#pragma once

#include "shell/shell.h"

#define MAX_ADAPTERS        5       // capacity of the adapter table
#define MAX_DISPLAY_MODES   60      // capacity of every mode list

// One full-screen display mode, with the fields of D3DDISPLAYMODE.
struct DisplayMode {
    UINT      Width;                // pixels
    UINT      Height;               // pixels
    UINT      RefreshRate;          // Hz of the first enumerated instance of this size and format
    D3DFORMAT Format;
};

// Everything the shell knows about one adapter.
struct AdapterInfo {
    D3DADAPTER_IDENTIFIER8 D3DAdapterIdentifier;   // only Description is used (Devices menu)
    int         nNumberOfModes;                     // valid entries in Mode, 0 to 60
    DisplayMode Mode[MAX_DISPLAY_MODES];            // deepest first, then largest first
    int         nDefaultMode;                       // safe mode: last 640x480x16 entry, else 0
    D3DCAPS8    D3DHALCaps;                         // HAL capabilities; all zero if unavailable
};

// The adapter table, written once by D3DFEGetDirect3DConfig. Adapters beyond the
// table's capacity are ignored, so nNumberOfAdapters never exceeds MAX_ADAPTERS.
extern int         nNumberOfAdapters;
extern AdapterInfo Adapter[MAX_ADAPTERS];

// Set once the text textures and the 3D menus have been created; never cleared.
extern BOOL b3DMenusCreated;

// ---------------------------------------------------------------------------------------
// Enumeration
// ---------------------------------------------------------------------------------------

int D3DFEGetDirect3DConfig(void);
// Index of the first mode of the adapter with this size and bit depth; -1 if none.
int D3DFEFindMode(int nAdapter, int nWidth, int nHeight, int nBPP);
// Index of the first mode of the adapter with this size and exactly this format; -1 if none.
int D3DFEFindExactMode(int nAdapter, DWORD dwWidth, DWORD dwHeight, D3DFORMAT Format);
// Bits per pixel of a format; 0 for a format without a known depth.
int D3DFEFormatBitDepth(D3DFORMAT Format);
// Mode nMode of adapter nAdapter, or NULL while none is validly selected.
const DisplayMode* D3DFECurrentMode(void);
// The current render size in pixels: the current mode's in full screen (0 x 0 while none
// is validly selected), the client size in a window.
void D3DFERenderSize(DWORD* pdwWidth, DWORD* pdwHeight);

// The display mode whose format the capability checks test and the back buffer takes.
// Full screen: the current mode when nAdapter is the current adapter, the adapter's safe
// mode for another one. Window mode: the desktop's mode; when the adapter does not list
// it, the safe mode, tested as full screen since validation then moves there. Stores
// through pbWindowed (may be NULL) the Windowed argument the checks take. -1 only for an
// adapter without modes.
int D3DFEDisplayModeIndex(int nAdapter, BOOL bFullScreen, BOOL* pbWindowed);
// The format of that mode; D3DFMT_UNKNOWN for an adapter without modes.
D3DFORMAT D3DFEDisplayFormat(int nAdapter, BOOL bFullScreen, BOOL* pbWindowed);

// ---------------------------------------------------------------------------------------
// Device type and depth format
// ---------------------------------------------------------------------------------------

D3DDEVTYPE D3DFECheckDeviceType(int nAdapter, D3DDEVTYPE dwDeviceType, BOOL bFullScreen);
D3DFORMAT  D3DFEPickDepthBufferFormat(int nAdapter, D3DDEVTYPE dwDeviceType, DWORD dwStencil,
                                      BOOL bFullScreen, D3DFORMAT dwPreferredFormat);

// ---------------------------------------------------------------------------------------
// Validation, device lifecycle, frame, reinitialisation
// ---------------------------------------------------------------------------------------

int D3DFECheckRenderingVariables(int* pnAdapter, BOOL* pbFullScreen, int* pnMode,
                                 D3DMULTISAMPLE_TYPE* pdwMultiSampleType, BOOL* pbZBuffer,
                                 D3DFORMAT* pdwDepthFormat, DWORD* pdwBackBufferCount,
                                 D3DDEVTYPE* pdwDeviceType, DWORD* pbHardwareTnL,
                                 BOOL bModeChosen);

int  D3DFEInitialiseDirect3D(int nAdapter, BOOL bFullScreen, int nMode,
                             D3DMULTISAMPLE_TYPE dwMultiSampleType, BOOL bZBuffer,
                             DWORD dwBackBufferCount, D3DDEVTYPE dwDeviceType,
                             DWORD bHardwareTnL, D3DFORMAT dwDepthFormat);
void D3DFEReleaseDirect3D(void);

int   D3DFERender(void);
DWORD D3DFEComputeFrameRate(void);

// Parameters in order: adapter, device type (0 keeps), full screen, back-buffer count
// (0 keeps), multisample type, width and height (0 keeps), back-buffer format (0: the
// desktop's), hardware transform and lighting, depth buffer, depth format (0 keeps).
int TervaneReinitialise(int nAdapter, DWORD dwDeviceType, BOOL bFullScreen,
                        int nBackBufferCount, DWORD dwMultiSampleType, DWORD dwWidth,
                        DWORD dwHeight, DWORD dwFormat, BOOL bHardwareTnL, BOOL bZBuffer,
                        DWORD dwDepthFormat);
