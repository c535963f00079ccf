// Menus: the window menu bar with the shell's command ids, the accelerator table, and
// the 3D menus drawn inside the scene.
#pragma once

#include "shell/shell.h"

// ---------------------------------------------------------------------------------------
// Shell command ids (low word of WM_COMMAND's wParam)
// ---------------------------------------------------------------------------------------

#define IDM_EXIT                    19802
#define IDM_SCREEN_CAPTURE          19803
#define IDM_SHOW_STATS              19804
#define IDM_HIDE_SHOW_MENU          19805
#define IDM_ADAPTER_FIRST           29810   // + adapter ordinal, 0 to 4
#define IDM_DEVICE_HAL_TNL          29820
#define IDM_DEVICE_HAL_TNL_PURE     29821
#define IDM_DEVICE_HAL              29822
#define IDM_DEVICE_SW               29823
#define IDM_DEVICE_REF              29824
#define IDM_VSYNC                   39805
#define IDM_MULTISAMPLE_NONE        39810   // + number of samples, 2 to 16
#define IDM_ZBUFFER                 39860
#define IDM_ZBUFFER_D16_LOCKABLE    39861
#define IDM_ZBUFFER_D32             39862
#define IDM_ZBUFFER_D15S1           39863
#define IDM_ZBUFFER_D24S8           39864
#define IDM_ZBUFFER_D16             39865
#define IDM_ZBUFFER_D24X8           39866
#define IDM_ZBUFFER_D24X4S4         39867
#define IDM_DOUBLE_BUFFER           39870
#define IDM_TRIPLE_BUFFER           39871
#define IDM_CLEAR                   39872
#define IDM_FULL_SCREEN             49809
#define IDM_MODE_FIRST              49810   // + mode index, 0 to 59

#define D3DFE_SHELL_ACCELERATORS    8       // shell entries at the start of AccelTable
#define D3DFE_MENU_TEXT_SIZE        100     // buffer for a menu item's text

// ---------------------------------------------------------------------------------------
// Window menu bar and accelerators
// ---------------------------------------------------------------------------------------

int  D3DFEBuildMenus(void);
// Whether an application pop-up's title names the File menu ("File" or "&File", any case):
// its entries join the shell's File pop-up instead of standing on the bar.
bool D3DFEIsFileMenuText(const char* szText);
void D3DFEUpdateMenus(void);
void D3DFEBuildAccelerators(void);

// ---------------------------------------------------------------------------------------
// 3D menus: model, layout and drawing, input
// ---------------------------------------------------------------------------------------

extern BOOL  bMenus3DVisible;   // the 3D menus are drawn and take input
extern BOOL  bBar3DActive;      // the 3D menu bar has the focus
extern float fMouseX3D;         // pointer x in text units, stored before each mouse call
extern float fMouseY3D;         // pointer y in text units

int   D3DFEConvertTo3DMenus(void);
int   D3DFECreate3DMenus(void);
int   D3DFECheck3DMenuItem(DWORD dwCommand, int bCheck);
int   D3DFEEnable3DMenuItem(DWORD dwCommand, int bGray);
void  D3DFERelease3DMenus(void);
void  D3DFEFree3DMenus(void);

void D3DFEUpdate3DMenus(void);
int  D3DFEDisplay3DMenus(void);

void D3DFE3DMenuMouse(UINT uMsg);
void D3DFE3DMenuKeyDown(DWORD dwKey);
void D3DFEToggle3DMenuBar(void);
void D3DFEToggle3DMenuVisibility(void);
int  D3DFEClose3DMenus(void);
