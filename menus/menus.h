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
// The depth format of a depth-format command id (IDM_ZBUFFER_D16_LOCKABLE to
// IDM_ZBUFFER_D24X4S4), 0 for any other id.
D3DFORMAT D3DFEDepthFormatOfCommand(UINT uId);
void D3DFEUpdateMenus(void);
void D3DFEBuildAccelerators(void);

// ---------------------------------------------------------------------------------------
// 3D menus: model, layout and drawing, input
// ---------------------------------------------------------------------------------------

#define MENU3D_TEXT_SIZE            128     // szText of the records
#define MENU3D_MIN_ITEM_WIDTH       8.0f    // narrowest item column, text units
#define MENU3D_ROW_HEIGHT           5.0f    // every title, item and separator row, text units
#define MENU3D_COLUMN_TOP           5.3f    // top of an item column, text units
#define MENU3D_TEXT_SCALE           0.5f    // text scale of every menu window
#define MENU3D_NO_COMMAND           0xFFFFFFFFu   // dwCommand of an item that opens a sub-menu

// One item of a 3D menu.
struct Menu3DItem {
    char  szText[MENU3D_TEXT_SIZE];     // display form of the item's text
    int   nWindow;                      // text window of the item row
    int   bGrayed;                      // disabled: grayed colours, never activated
    int   bSelected;                    // highlighted
    int   bChecked;                     // check mark shown
    int   bSeparatorAfter;              // a separator row follows the item
    int   nSeparatorWindow;             // text window of that row (only with bSeparatorAfter)
    int   bSubMenu;                     // the item opens a sub-menu
    int   nSubMenu;                     // index in pSubMenus3D (only with bSubMenu)
    DWORD dwCommand;                    // command posted on activation, or MENU3D_NO_COMMAND
};

// One 3D menu: a title of the bar with its item column, or a sub-menu (title unused).
struct Menu3D {
    char  szText[MENU3D_TEXT_SIZE];     // title as shown; empty in sub-menu records
    int   nWindow;                      // text window of the title (top-level menus only)
    float fTitleWidth;                  // title cell width, text units; measured every frame
    float fItemWidth;                   // item column width, text units, at least 8
    int   bSelected;                    // the title is highlighted
    Menu3DItem* pItems;                 // the items, in menu order
};

// Model: the records converted from the first window menu bar built.
extern int         nMenus3D;            // top-level menus (pop-ups of the bar)
extern int         nSubMenus3D;         // sub-menus over all top-level menus
extern int*        pnMenuItems3D;       // item count of each top-level menu
extern int*        pnSubMenuItems3D;    // item count of each sub-menu
extern Menu3D*     pMenus3D;            // top-level menus, in bar order
extern Menu3D*     pSubMenus3D;         // sub-menus, in the order the conversion met them
extern int         nBarWindow3D;        // text window filling the bar after the last title

// Layout and drawing: fade-in alphas (alpha << 24) and the width of the title row.
extern DWORD dwPopupAlpha3D;            // open item column
extern DWORD dwSubPopupAlpha3D;         // open sub-menu column
extern float fBarWidth3D;               // pixels

// Input: interaction state.
extern BOOL  bMenus3DVisible;   // the 3D menus are drawn and take input
extern BOOL  bBar3DActive;      // the 3D menu bar has the focus: the selected column is open
extern BOOL  bSubMenu3DActive;  // the focus is in the open sub-menu
extern int   nMenu3D;           // selected title, or -1
extern int   nItem3D;           // highlighted item of menu nMenu3D, or -1
extern int   nSubItem3D;        // highlighted item of the sub-menu of item nItem3D, or -1
extern float fMouseX3D;         // pointer x in text units, stored before each mouse call
extern float fMouseY3D;         // pointer y in text units

int   D3DFEConvertTo3DMenus(void);
int   D3DFECreate3DMenus(void);
int   D3DFECheck3DMenuItem(DWORD dwCommand, int bCheck);
int   D3DFEEnable3DMenuItem(DWORD dwCommand, int bGray);
void  D3DFERelease3DMenus(void);
void  D3DFEFree3DMenus(void);
char* D3DFEStripMenuText(const char* szText);

void D3DFEUpdate3DMenus(void);
int  D3DFEDisplay3DMenus(void);

void D3DFE3DMenuMouse(UINT uMsg);
void D3DFE3DMenuKeyDown(DWORD dwKey);
void D3DFEToggle3DMenuBar(void);
void D3DFEToggle3DMenuVisibility(void);
int  D3DFEClose3DMenus(void);
// Whether a key-down belongs to the open 3D menu bar rather than to the accelerator
// table: the arrows and Enter while the bar has the focus.
BOOL D3DFEIs3DMenuNavigationKey(const MSG* pMsg);
