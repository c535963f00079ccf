// Device-type and depth-format choice: turn a request into something the adapter can do.
#include "d3d/d3d.h"

static const D3DFORMAT StencilDepthFormats[] = { D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1 };
static const D3DFORMAT PlainDepthFormats[] = { D3DFMT_D16_LOCKABLE, D3DFMT_D16, D3DFMT_D24X8,
                                               D3DFMT_D32 };

static bool D3DFEDeviceTypeUsable(int nAdapter, D3DDEVTYPE dwType, D3DFORMAT Format,
                                  BOOL bWindowed)
{
    return D3DFE.lpD3D8->CheckDeviceType((UINT)nAdapter, dwType, Format, Format, bWindowed) ==
           D3D_OK;
}

// Walks down HAL, REF, SW from the requested type to the first one the adapter accepts;
// REF is the last resort even when its own check failed.
D3DDEVTYPE D3DFECheckDeviceType(int nAdapter, D3DDEVTYPE dwDeviceType, BOOL bFullScreen)
{
    if (dwDeviceType != D3DDEVTYPE_HAL && dwDeviceType != D3DDEVTYPE_REF &&
        dwDeviceType != D3DDEVTYPE_SW) {
        OutputDebugStringA("Tervane *ERROR* : Unknown 3D device!\n");
        return D3DDEVTYPE_REF;
    }
    BOOL bWindowed;
    D3DFORMAT Format = D3DFEDisplayFormat(nAdapter, bFullScreen, &bWindowed);
    if (dwDeviceType == D3DDEVTYPE_HAL &&
        D3DFEDeviceTypeUsable(nAdapter, D3DDEVTYPE_HAL, Format, bWindowed))
        return D3DDEVTYPE_HAL;
    if (dwDeviceType != D3DDEVTYPE_SW &&
        D3DFEDeviceTypeUsable(nAdapter, D3DDEVTYPE_REF, Format, bWindowed))
        return D3DDEVTYPE_REF;
    if (D3DFEDeviceTypeUsable(nAdapter, D3DDEVTYPE_SW, Format, bWindowed))
        return D3DDEVTYPE_SW;
    OutputDebugStringA("Tervane *ERROR* : Unknown 3D device!\n");
    return D3DDEVTYPE_REF;
}

static bool D3DFEDepthFormatUsable(int nAdapter, D3DDEVTYPE dwDeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT DepthFormat)
{
    return D3DFE.lpD3D8->CheckDeviceFormat((UINT)nAdapter, dwDeviceType, AdapterFormat,
                                           D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                           DepthFormat) == D3D_OK;
}

// The preferred format when the device supports it, else the first supported format of
// the stencil list (when stencil is wanted) and then of the plain list; D16 when none is.
D3DFORMAT D3DFEPickDepthBufferFormat(int nAdapter, D3DDEVTYPE dwDeviceType, DWORD dwStencil,
                                     BOOL bFullScreen, D3DFORMAT dwPreferredFormat)
{
    D3DFORMAT Format = D3DFEDisplayFormat(nAdapter, bFullScreen, NULL);
    if (dwPreferredFormat != D3DFMT_UNKNOWN &&
        D3DFEDepthFormatUsable(nAdapter, dwDeviceType, Format, dwPreferredFormat))
        return dwPreferredFormat;
    if (dwStencil)
        for (D3DFORMAT DepthFormat : StencilDepthFormats)
            if (D3DFEDepthFormatUsable(nAdapter, dwDeviceType, Format, DepthFormat))
                return DepthFormat;
    for (D3DFORMAT DepthFormat : PlainDepthFormats)
        if (D3DFEDepthFormatUsable(nAdapter, dwDeviceType, Format, DepthFormat))
            return DepthFormat;
    OutputDebugStringA(
        "Tervane *WARNING* : No depth buffer was found in D3DFEPickDepthBufferFormat()\n");
    return D3DFMT_D16;
}
