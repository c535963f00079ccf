// The inventory of adapters and display modes, taken once at start-up, and the two
// look-ups every other part of the shell makes on it.
#include "d3d/d3d.h"

#include <cstring>

// Fills the adapter table and answers questions about it. D3DFEGetDirect3DConfig first collects
// the desktop's modes, then gives each adapter a list of the modes that match them, sorted and
// with a safe mode chosen, and finally reads the HAL capabilities. The look-ups search those lists
// and return positions in the sorted order, so an index means something only after enumeration has
// finished. D3DFEDisplayModeIndex combines the table with the current rendering variables to
// decide which mode a device would use.
int         nNumberOfAdapters;
AdapterInfo Adapter[MAX_ADAPTERS];

// A resolution and depth the desktop offers; exists only during enumeration.
struct DesktopMode {
    DWORD dwWidth;      // pixels
    DWORD dwHeight;     // pixels
    DWORD dwBPP;        // bits per pixel
};

#define D3DFE_DEVMODE_SIZE  148     // dmSize of the DEVMODEA handed to EnumDisplaySettingsA

// Collects the distinct desktop modes of at least 16 bits per pixel.
static int D3DFEGetDesktopModes(DesktopMode* pModes)
{
    int nModes = 0;
    for (DWORD i = 0; nModes < MAX_DISPLAY_MODES; i++) {
        DEVMODEA devmode;
        memset(&devmode, 0, sizeof(devmode));
        devmode.dmSize = D3DFE_DEVMODE_SIZE;
        // NULL asks about the display the calling thread runs on, and this single list later
        // filters the modes of every adapter. A zero result marks the end of the list.
        if (!EnumDisplaySettingsA(NULL, i, &devmode))
            break;
        if (devmode.dmBitsPerPel < 16)
            continue;
        // The system lists a mode once per refresh rate; 800x600x16 at 60 and at 75 Hz becomes one
        // entry here.
        bool bKnown = false;
        for (int k = 0; k < nModes && !bKnown; k++)
            bKnown = pModes[k].dwWidth == devmode.dmPelsWidth &&
                     pModes[k].dwHeight == devmode.dmPelsHeight &&
                     pModes[k].dwBPP == devmode.dmBitsPerPel;
        if (!bKnown)
            pModes[nModes++] = { devmode.dmPelsWidth, devmode.dmPelsHeight, devmode.dmBitsPerPel };
    }
    return nModes;
}

// Compares depth rather than format, as the desktop list has no formats: a 1024x768x16 entry
// accepts both R5G6B5 and X1R5G5B5 at that size.
static bool D3DFEDesktopOffers(const DesktopMode* pModes, int nModes, const D3DDISPLAYMODE& dm)
{
    DWORD dwBPP = (DWORD)D3DFEFormatBitDepth(dm.Format);
    for (int k = 0; k < nModes; k++)
        if (pModes[k].dwWidth == dm.Width && pModes[k].dwHeight == dm.Height &&
            pModes[k].dwBPP == dwBPP)
            return true;
    return false;
}

// Enumeration also uses this on the partly filled list to spot duplicates. nAdapter is not
// checked, so the caller must pass a valid index.
int D3DFEFindExactMode(int nAdapter, DWORD dwWidth, DWORD dwHeight, D3DFORMAT Format)
{
    const AdapterInfo& info = Adapter[nAdapter];
    for (int k = 0; k < info.nNumberOfModes; k++)
        if (info.Mode[k].Width == dwWidth && info.Mode[k].Height == dwHeight &&
            info.Mode[k].Format == Format)
            return k;
    return -1;
}

// Depth outweighs size: 640x480x32 gives 640 + 480 + 32000 = 33120, while 1024x768x16 gives 1024 +
// 768 + 16000 = 17792. Listed depths differ by at least 8 bits, or 8000 in the key, so size
// decides only among modes of equal depth at ordinary resolutions.
static DWORD D3DFEModeSortKey(const DisplayMode& mode)
{
    return mode.Width + mode.Height + 1000u * (DWORD)D3DFEFormatBitDepth(mode.Format);
}

// Deepest modes first, then the larger resolutions; equal keys keep enumeration order.
static void D3DFESortModes(AdapterInfo& info)
{
    for (int nPass = 1; nPass < info.nNumberOfModes; nPass++) {
        bool bExchanged = false;
        // Each pass moves the smallest remaining key to the end, so the next one can stop an entry
        // earlier. The strict comparison leaves equal keys in place.
        for (int k = 0; k < info.nNumberOfModes - nPass; k++) {
            if (D3DFEModeSortKey(info.Mode[k]) < D3DFEModeSortKey(info.Mode[k + 1])) {
                DisplayMode tmp = info.Mode[k];
                info.Mode[k] = info.Mode[k + 1];
                info.Mode[k + 1] = tmp;
                bExchanged = true;
            }
        }
        if (!bExchanged)
            break;
    }
}

static void D3DFEChooseDefaultMode(AdapterInfo& info)
{
    info.nDefaultMode = -1;
    // The search goes on after a match, so when 640x480 is listed in two 16-bit formats the later
    // one wins.
    for (int k = 0; k < info.nNumberOfModes; k++)
        if (info.Mode[k].Width == 640 && info.Mode[k].Height == 480 &&
            D3DFEFormatBitDepth(info.Mode[k].Format) == 16)
            info.nDefaultMode = k;
    if (info.nDefaultMode == -1)
        info.nDefaultMode = 0;
}

static int D3DFEEnumerateModes(int nAdapter, const DesktopMode* pDesktop, int nDesktopModes)
{
    AdapterInfo& info = Adapter[nAdapter];
    // Has to be reset before the loop, because D3DFEFindExactMode searches only as many entries as
    // this counts.
    info.nNumberOfModes = 0;
    UINT nCount = D3DFE.lpD3D8->GetAdapterModeCount((UINT)nAdapter);
    for (UINT m = 0; m < nCount && info.nNumberOfModes < MAX_DISPLAY_MODES; m++) {
        D3DDISPLAYMODE dm;
        if (D3DFE.lpD3D8->EnumAdapterModes((UINT)nAdapter, m, &dm) != D3D_OK) {
            D3DFEDebugPrintf(
                "Tervane *ERROR* : EnumAdapterModes() failed for adapter #%d at mode %d.\n",
                nAdapter, (int)m);
            return 0;
        }
        // The refresh rate is not part of the duplicate test, so the first rate reported for a
        // size and format is the one kept. Formats numbered below R8G8B8, such as D3DFMT_UNKNOWN,
        // are dropped.
        if (D3DFEFindExactMode(nAdapter, dm.Width, dm.Height, dm.Format) != -1 || (int)dm.Format < D3DFMT_R8G8B8 ||
            !D3DFEDesktopOffers(pDesktop, nDesktopModes, dm))
            continue;
        info.Mode[info.nNumberOfModes++] = { dm.Width, dm.Height, dm.RefreshRate, dm.Format };
    }
    D3DFESortModes(info);
    D3DFEChooseDefaultMode(info);
    return 1;
}

// A failure to identify an adapter or to read one of its modes ends the whole inventory with 0.
// Missing HAL capabilities do not: they are zeroed, so later tests of capability bits simply find
// nothing.
int D3DFEGetDirect3DConfig(void)
{
    DesktopMode desktop[MAX_DISPLAY_MODES];
    int nDesktopModes = D3DFEGetDesktopModes(desktop);

    UINT nCount = D3DFE.lpD3D8->GetAdapterCount();
    // Clamped before the memset and the loops, which would otherwise run past the end of the
    // table.
    nNumberOfAdapters = nCount > MAX_ADAPTERS ? MAX_ADAPTERS : (int)nCount;
    memset(Adapter, 0, sizeof(AdapterInfo) * (size_t)nNumberOfAdapters);

    for (int i = 0; i < nNumberOfAdapters; i++) {
        if (D3DFE.lpD3D8->GetAdapterIdentifier((UINT)i, 0, &Adapter[i].D3DAdapterIdentifier) !=
            D3D_OK) {
            D3DFEDebugPrintf("Tervane *ERROR* : GetAdapterIdentifier() failed for adapter #%d.\n",
                             i);
            return 0;
        }
    }
    for (int j = 0; j < nNumberOfAdapters; j++)
        if (!D3DFEEnumerateModes(j, desktop, nDesktopModes))
            return 0;
    for (int i = 0; i < nNumberOfAdapters; i++)
        if (D3DFE.lpD3D8->GetDeviceCaps((UINT)i, D3DDEVTYPE_HAL, &Adapter[i].D3DHALCaps) != D3D_OK)
            memset(&Adapter[i].D3DHALCaps, 0, sizeof(D3DCAPS8));
    return 1;
}

// Matches by depth, so if two 16-bit formats exist at the same size, the one earlier in the sorted
// list is returned; D3DFEFindExactMode tells them apart.
int D3DFEFindMode(int nAdapter, int nWidth, int nHeight, int nBPP)
{
    const AdapterInfo& info = Adapter[nAdapter];
    for (int k = 0; k < info.nNumberOfModes; k++)
        if ((int)info.Mode[k].Width == nWidth && (int)info.Mode[k].Height == nHeight &&
            D3DFEFormatBitDepth(info.Mode[k].Format) == nBPP)
            return k;
    return -1;
}

// Returns a pointer into the table, which the caller must not free. Before enumeration the adapter
// count is 0, so the result is NULL.
const DisplayMode* D3DFECurrentMode(void)
{
    if (D3DFE.nAdapter < 0 || D3DFE.nAdapter >= nNumberOfAdapters)
        return NULL;
    const AdapterInfo& adapter = Adapter[D3DFE.nAdapter];
    if (D3DFE.nMode < 0 || D3DFE.nMode >= adapter.nNumberOfModes)
        return NULL;
    return &adapter.Mode[D3DFE.nMode];
}

void D3DFERenderSize(DWORD* pdwWidth, DWORD* pdwHeight)
{
    *pdwWidth = D3DFE.dwWindowWidth;
    *pdwHeight = D3DFE.dwWindowHeight;
    if (D3DFE.bFullScreen) {
        const DisplayMode* pMode = D3DFECurrentMode();
        *pdwWidth = pMode ? pMode->Width : 0;
        *pdwHeight = pMode ? pMode->Height : 0;
    }
}

// Unused bits count too, so X8R8G8B8 is 32 and X1R5G5B5 is 16. The 0 for an unlisted format keeps
// such a mode out of the lists, since the desktop modes it is compared with have at least 16 bits.
int D3DFEFormatBitDepth(D3DFORMAT Format)
{
    switch (Format) {
    case D3DFMT_R8G8B8:         return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:       return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:       return 16;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:             return 8;
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:           return 16;
    case D3DFMT_P8:
    case D3DFMT_L8:             return 8;
    case D3DFMT_A8L8:           return 16;
    case D3DFMT_A4L4:           return 8;
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:         return 16;
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_W11V11U10:      return 32;
    case D3DFMT_D16_LOCKABLE:   return 16;
    case D3DFMT_D32:            return 32;
    case D3DFMT_D15S1:          return 16;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:        return 32;
    case D3DFMT_D16:
    case D3DFMT_INDEX16:        return 16;
    case D3DFMT_INDEX32:        return 32;
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:           return 16;
    // The compressed formats store blocks of 4x4 pixels: 8 bytes a block for DXT1 makes 4 bits per
    // pixel, and 16 bytes for the others makes 8.
    case D3DFMT_DXT1:           return 4;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:           return 8;
    default:                    return 0;
    }
}

int D3DFEDisplayModeIndex(int nAdapter, BOOL bFullScreen, BOOL* pbWindowed)
{
    const AdapterInfo& info = Adapter[nAdapter];
    int nMode = info.nNumberOfModes == 0 ? -1 : info.nDefaultMode;
    BOOL bWindowed = FALSE;
    if (nMode != -1 && bFullScreen) {
        // D3DFE.nMode is a position in the current adapter's list and would point at an unrelated
        // mode in another one.
        if (nAdapter == D3DFE.nAdapter && D3DFE.nMode >= 0 && D3DFE.nMode < info.nNumberOfModes)
            nMode = D3DFE.nMode;
    } else if (nMode != -1) {
        // With a 1280x1024x32 desktop found at index 3, the result is 3 and the checks are told to
        // test a window; if it is not found, the safe mode stays and bWindowed remains FALSE.
        int nDesktop = D3DFEFindMode(nAdapter, (int)D3DFE.dwDesktopWidth,
                                     (int)D3DFE.dwDesktopHeight, (int)D3DFE.dwDesktopBPP);
        if (nDesktop != -1) {
            nMode = nDesktop;
            bWindowed = TRUE;
        }
    }
    if (pbWindowed != NULL)
        *pbWindowed = bWindowed;
    return nMode;
}

D3DFORMAT D3DFEDisplayFormat(int nAdapter, BOOL bFullScreen, BOOL* pbWindowed)
{
    int nMode = D3DFEDisplayModeIndex(nAdapter, bFullScreen, pbWindowed);
    return nMode == -1 ? D3DFMT_UNKNOWN : Adapter[nAdapter].Mode[nMode].Format;
}
