// Screen capture: the front buffer, or the window's client area of it, written as an
// uncompressed 24-bit bottom-up BMP file under the first free ScreenNNNN.bmp name.
#include "capture/capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d3d/d3d.h"
#include "shell/shell.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kLastNumber = 9998;   // the number 9999 is never used
// Room for any capture directory the command line can give, plus "Screen0000.bmp".
constexpr size_t kNameSize = D3DFE_CAPTURE_DIR_SIZE + 16;

void Put16(unsigned char* p, unsigned v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

void Put32(unsigned char* p, unsigned v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

void ReleaseSurface(IDirect3DSurface8*& lpSurface, const char* pszName)
{
    char szLine[80];
    snprintf(szLine, sizeof szLine, "%s released. Ref count=%d\n", pszName,
             (int)lpSurface->Release());
    OutputDebugStringA(szLine);
    lpSurface = NULL;
}

void Debug(const char* pszFormat, const char* pszName)
{
    char szLine[kNameSize + 80];
    snprintf(szLine, sizeof szLine, pszFormat, pszName);
    OutputDebugStringA(szLine);
}

// Closes and deletes a file that could not be written completely.
void Discard(FILE* pFile, const char* pszName)
{
    fclose(pFile);
    DeleteFileA(pszName);
}

}   // namespace

int D3DFEScreenCapture(const char* szDirectory)
{
    IDirect3DSurface8* lpD3DSImageSurface = NULL;
    IDirect3DSurface8* lpD3DSTmp = NULL;
    IDirect3DDevice8* lpDev = D3DFE.lpDev8;
    UINT W, H;
    if (D3DFE.bFullScreen) {
        W = Adapter[D3DFE.nAdapter].Mode[D3DFE.nMode].Width;
        H = Adapter[D3DFE.nAdapter].Mode[D3DFE.nMode].Height;
    } else {
        W = D3DFE.dwDesktopWidth;
        H = D3DFE.dwDesktopHeight;
    }
    if (!lpDev || lpDev->CreateImageSurface(W, H, D3DFMT_A8R8G8B8, &lpD3DSImageSurface) != D3D_OK) {
        OutputDebugStringA("Tervane *ERROR* : CreateImageSurface() failed in D3DFEScreenCapture\n");
        return 0;
    }
    if (lpDev->GetFrontBuffer(lpD3DSImageSurface) != D3D_OK) {
        OutputDebugStringA("Tervane *ERROR* : GetFrontBuffer() failed in D3DFEScreenCapture\n");
        ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
        return 0;
    }

    if (!D3DFE.bFullScreen) {
        RECT rcClient;
        POINT ptOrigin = {0, 0};
        GetClientRect(D3DFE.hWnd, &rcClient);
        ClientToScreen(D3DFE.hWnd, &ptOrigin);
        rcClient.left += ptOrigin.x;
        rcClient.right += ptOrigin.x;
        rcClient.top += ptOrigin.y;
        rcClient.bottom += ptOrigin.y;
        W = D3DFE.dwWindowWidth;
        H = D3DFE.dwWindowHeight;
        if (lpDev->CreateImageSurface(W, H, D3DFMT_A8R8G8B8, &lpD3DSTmp) != D3D_OK) {
            OutputDebugStringA(
                "Tervane *ERROR* : CreateImageSurface() failed in D3DFEScreenCapture\n");
            ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
            return 0;
        }
        POINT ptDest = {0, 0};
        if (lpDev->CopyRects(lpD3DSImageSurface, &rcClient, 1, lpD3DSTmp, &ptDest) != D3D_OK) {
            OutputDebugStringA("Tervane *ERROR* : CopyRects() failed in D3DFEScreenCapture\n");
            ReleaseSurface(lpD3DSTmp, "lpD3DSTmp");
            ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
            return 0;
        }
        ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
        lpD3DSImageSurface = lpD3DSTmp;
    }

    // Headers: rows of 3 bytes per pixel padded to a multiple of 4.
    const UINT S = 3 * W + (W % 4);
    unsigned char FileHeader[kFileHeaderSize] = {'B', 'M'};
    Put32(FileHeader + 2, kFileHeaderSize + kInfoHeaderSize + H * S);
    Put32(FileHeader + 10, kFileHeaderSize + kInfoHeaderSize);
    unsigned char InfoHeader[kInfoHeaderSize] = {};
    Put32(InfoHeader + 0, kInfoHeaderSize);
    Put32(InfoHeader + 4, W);
    Put32(InfoHeader + 8, H);
    Put16(InfoHeader + 12, 1);
    Put16(InfoHeader + 14, 24);
    Put32(InfoHeader + 20, H * S);

    // Each name is tried by creating the file exclusively, so that whatever already bears
    // it (a file this user cannot read, a link, another program's capture of a moment ago)
    // is left alone and the next number is tried. Any other failure ends the search.
    char szName[kNameSize];
    FILE* pFile = NULL;
    int n = 0;
    for (; n <= kLastNumber; ++n) {
        snprintf(szName, sizeof szName, "%sScreen%04d.bmp", szDirectory, n);
        pFile = fopen(szName, "wbx");
        if (pFile || errno != EEXIST)
            break;
    }
    if (n > kLastNumber) {
        snprintf(szName, sizeof szName, "%sScreen%04d.bmp", szDirectory, 0);
        OutputDebugStringA("Tervane *WARNING* : Overwriting Screen0000.bmp\n");
        pFile = fopen(szName, "wb");
    }
    Debug("Tervane : Saving %s... ", szName);
    if (!pFile) {
        Debug("\nTervane *WARNING* : Unable to write %s.\n", szName);
        ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
        return 0;
    }
    if (fwrite(FileHeader, kFileHeaderSize, 1, pFile) != 1) {
        Debug("\nTervane *WARNING* : Error in writing BITMAPFILEHEADER in %s.\n", szName);
        Discard(pFile, szName);
        ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
        return 0;
    }
    if (fwrite(InfoHeader, kInfoHeaderSize, 1, pFile) != 1) {
        Debug("\nTervane *WARNING* : Error in writing BITMAPINFOHEADER in %s.\n", szName);
        Discard(pFile, szName);
        ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
        return 0;
    }

    D3DLOCKED_RECT locked;
    if (lpD3DSImageSurface->LockRect(&locked, NULL, D3DLOCK_READONLY) != D3D_OK) {
        OutputDebugStringA("Tervane *WARNING* : LockRect() failed in D3DFEScreenCapture().\n");
        Discard(pFile, szName);
        ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
        return 0;
    }
    static const unsigned char Padding[3] = {0, 0, 0};
    bool bWritten = true;
    for (int y = (int)H - 1; y >= 0 && bWritten; --y) {
        const unsigned char* pRow = (const unsigned char*)locked.pBits + (size_t)y * locked.Pitch;
        for (UINT x = 0; x < W && bWritten; ++x)
            bWritten = fwrite(pRow + 4 * x, 3, 1, pFile) == 1;   // blue, green, red; alpha dropped
        if (bWritten && W % 4)
            bWritten = fwrite(Padding, W % 4, 1, pFile) == 1;
    }
    if (!bWritten) {
        Debug("\nTervane *WARNING* : Error in writing %s.\n", szName);
        lpD3DSImageSurface->UnlockRect();
        Discard(pFile, szName);
        ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
        return 0;
    }

    if (lpD3DSImageSurface->UnlockRect() != D3D_OK)
        OutputDebugStringA("\nTervane *WARNING* : UnlockRect() failed in D3DFEScreenCapture\n");
    // The last bytes reach the file at the close: a close that fails leaves it incomplete.
    if (fclose(pFile) != 0) {
        Debug("\nTervane *WARNING* : Error in closing %s.\n", szName);
        DeleteFileA(szName);
        ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
        return 0;
    }
    OutputDebugStringA("Done!\n");
    ReleaseSurface(lpD3DSImageSurface, "lpD3DSImageSurface");
    MessageBeep(MB_OK);
    OutputDebugStringA("Tervane : Screen capture successful\n");
    return 1;
}
