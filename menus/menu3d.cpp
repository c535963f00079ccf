// 3D menus: the interaction state the window procedure reads and the entry points the
// shell calls. Until the 3D menus are built these entries do nothing and succeed.
#include "menus/menus.h"

BOOL  bMenus3DVisible = 1;
BOOL  bBar3DActive = 0;
float fMouseX3D = 0.0f;
float fMouseY3D = 0.0f;

int D3DFEConvertTo3DMenus(void)
{
    return 1;
}

int D3DFECreate3DMenus(void)
{
    return 1;
}

int D3DFECheck3DMenuItem(DWORD, int)
{
    return 1;
}

int D3DFEEnable3DMenuItem(DWORD, int)
{
    return 1;
}

void D3DFERelease3DMenus(void)
{
}

void D3DFEFree3DMenus(void)
{
}

void D3DFEUpdate3DMenus(void)
{
}

int D3DFEDisplay3DMenus(void)
{
    return 1;
}

void D3DFE3DMenuMouse(UINT)
{
}

void D3DFE3DMenuKeyDown(DWORD)
{
}

void D3DFEToggle3DMenuBar(void)
{
}

void D3DFEToggle3DMenuVisibility(void)
{
}

int D3DFEClose3DMenus(void)
{
    return 1;
}
