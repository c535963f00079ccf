// 3D menu input: the pointer opens, walks and activates the menus, the arrow keys and
// Enter navigate them, the system-menu key opens and closes the bar, Hide/Show hides the
// whole menu system, and the symbols of the key hint are buttons. Activation posts the
// item's WM_COMMAND, so a command runs after the input that caused it, with the menus
// already closed.
//
// Index
//   [SECTION] State and selection
//   [SECTION] Regions
//   [SECTION] Opening, closing, hiding
//   [SECTION] Keys
//   [SECTION] Pointer
#include "menus/menu3d_internal.h"

#include <cmath>

#include "d3d/d3d.h"

// [SECTION] State and selection

BOOL bMenus3DVisible = 1;
BOOL bBar3DActive = 0;
BOOL bSubMenu3DActive = 0;
int nMenu3D = -1;
int nItem3D = -1;
int nSubItem3D = -1;
float fMouseX3D = 0.0f;
float fMouseY3D = 0.0f;

#define MENU3D_UNITS_PER_PIXEL 0.15625f

// The highlighted item of the selected menu, or NULL.
static Menu3DItem* D3DFE3DSelectedItem(void)
{
    if (nItem3D < 0 || nItem3D >= D3DFE3DMenuItemCount(nMenu3D))
        return NULL;
    return &pMenus3D[nMenu3D].pItems[nItem3D];
}

// The sub-menu of the highlighted item and its item count, or NULL.
static Menu3D* D3DFESelectedSubMenu(int* pnItems)
{
    return D3DFE3DSubMenu(D3DFE3DSelectedItem(), pnItems);
}

static Menu3DItem* D3DFESelectedSubItem(void)
{
    int nItems;
    Menu3D* pSub = D3DFESelectedSubMenu(&nItems);
    if (pSub == NULL || nSubItem3D < 0 || nSubItem3D >= nItems)
        return NULL;
    return &pSub->pItems[nSubItem3D];
}

static void D3DFEClear3DSubItem(void)
{
    Menu3DItem* pSubItem = D3DFESelectedSubItem();
    if (pSubItem != NULL)
        pSubItem->bSelected = 0;
    nSubItem3D = -1;
}

// Clears the item highlight, and with it the sub-menu's.
static void D3DFEClear3DItem(void)
{
    D3DFEClear3DSubItem();
    bSubMenu3DActive = 0;
    Menu3DItem* pItem = D3DFE3DSelectedItem();
    if (pItem != NULL)
        pItem->bSelected = 0;
    nItem3D = -1;
}

static void D3DFEClear3DTitle(void)
{
    D3DFEClear3DItem();
    if (nMenu3D >= 0 && nMenu3D < nMenus3D)
        pMenus3D[nMenu3D].bSelected = 0;
    nMenu3D = -1;
}

static void D3DFESelect3DTitle(int nMenu)
{
    D3DFEClear3DTitle();
    nMenu3D = nMenu;
    pMenus3D[nMenu].bSelected = 1;
}

static void D3DFEHighlight3DItem(int nItem)
{
    D3DFEClear3DItem();
    nItem3D = nItem;
    pMenus3D[nMenu3D].pItems[nItem].bSelected = 1;
}

static void D3DFEHighlight3DSubItem(int nSubItem)
{
    D3DFEClear3DSubItem();
    int nItems;
    Menu3D* pSub = D3DFESelectedSubMenu(&nItems);
    nSubItem3D = nSubItem;
    pSub->pItems[nSubItem].bSelected = 1;
}

// Selects a title and highlights its first item when it has one.
static void D3DFESelect3DTitleAndFirstItem(int nMenu)
{
    D3DFESelect3DTitle(nMenu);
    if (D3DFE3DMenuItemCount(nMenu) > 0)
        D3DFEHighlight3DItem(0);
}

static void D3DFEPost3DCommand(DWORD dwCommand)
{
    PostMessageA(D3DFE.hWnd, WM_COMMAND, (WPARAM)dwCommand, 0);
}

// Posts the command of an enabled target; a missing or grayed one posts nothing.
static void D3DFEActivate3DItem(const Menu3DItem* pItem)
{
    if (pItem != NULL && !pItem->bGrayed)
        D3DFEPost3DCommand(pItem->dwCommand);
}

// [SECTION] Regions

// The first title whose cell ends right of the pointer, on the bar's row; -1 if none.
static int D3DFE3DTitleAt(void)
{
    if (!(fMouseY3D > 0.0f && fMouseY3D < MENU3D_ROW_HEIGHT))
        return -1;
    for (int i = 0; i < nMenus3D; i++)
        if (fMouseX3D < D3DFE3DTitleLeft(i) + pMenus3D[i].fTitleWidth)
            return i;
    return -1;
}

static bool D3DFEOn3DBarRow(void)
{
    return fMouseY3D >= 0.0f && fMouseY3D <= MENU3D_ROW_HEIGHT && fMouseX3D >= 0.0f &&
           fMouseX3D <= D3DFE3DTitleLeft(nMenus3D);
}

static bool D3DFEIn3DItemColumn(int nMenu)
{
    float fLeft = D3DFE3DTitleLeft(nMenu);
    return fMouseX3D > fLeft && fMouseX3D < fLeft + pMenus3D[nMenu].fItemWidth;
}

static bool D3DFEIn3DSubColumn(int nMenu, const Menu3D* pSub)
{
    float fLeft = D3DFE3DTitleLeft(nMenu) + pMenus3D[nMenu].fItemWidth;
    return fMouseX3D > fLeft && fMouseX3D < fLeft + pSub->fItemWidth;
}

static bool D3DFEOutside3DItemColumn(int nMenu)
{
    float fLeft = D3DFE3DTitleLeft(nMenu);
    const Menu3D* pMenu = &pMenus3D[nMenu];
    float fBottom = D3DFE3DRowTop(pMenu, D3DFE3DMenuItemCount(nMenu), MENU3D_COLUMN_TOP);
    return fMouseX3D < fLeft || fMouseX3D > fLeft + pMenu->fItemWidth ||
           fMouseY3D < MENU3D_COLUMN_TOP || fMouseY3D > fBottom;
}

// The row of a column under the pointer, tested from the top by their lower edges only:
// *pnItem is the item whose row or separator row it is, and *pbSeparator tells which.
// fMinY is the lowest y that counts as a row. False when the pointer is below every row.
static bool D3DFE3DRowAt(const Menu3D* pMenu, int nItems, float fTop, float fMinY, int* pnItem,
                         bool* pbSeparator)
{
    if (!(fMouseY3D > fMinY))
        return false;
    for (int k = 0; k < nItems; k++) {
        float fRowTop = D3DFE3DRowTop(pMenu, k, fTop);
        if (fMouseY3D < fRowTop + MENU3D_ROW_HEIGHT) {
            *pnItem = k;
            *pbSeparator = false;
            return true;
        }
        if (pMenu->pItems[k].bSeparatorAfter && fMouseY3D < fRowTop + 2 * MENU3D_ROW_HEIGHT) {
            *pnItem = k;
            *pbSeparator = true;
            return true;
        }
    }
    return false;
}

// [SECTION] Opening, closing, hiding

int D3DFEClose3DMenus(void)
{
    if (nMenu3D == -1)
        return 0;
    D3DFEClear3DTitle();
    bBar3DActive = 0;
    bSubMenu3DActive = 0;
    return 1;
}

void D3DFEToggle3DMenuVisibility(void)
{
    bMenus3DVisible = !bMenus3DVisible;
    // In full screen the cursor shows exactly while the menus do.
    if (D3DFE.bFullScreen)
        D3DFEShowCursor(bMenus3DVisible);
    D3DFEClose3DMenus();
}

void D3DFEToggle3DMenuBar(void)
{
    // Hidden menus are shown and then opened as if they had been there.
    if (!bMenus3DVisible) {
        bMenus3DVisible = 1;
        if (D3DFE.bFullScreen)
            D3DFEShowCursor(1);
        D3DFEClose3DMenus();
    }
    if (bBar3DActive) {
        D3DFEClose3DMenus();
        return;
    }
    if (nMenus3D == 0)
        return;
    D3DFESelect3DTitleAndFirstItem(0);
    bBar3DActive = 1;
}

BOOL D3DFEIs3DMenuNavigationKey(const MSG* pMsg)
{
    if (!D3DFE.b3DMenus || !bMenus3DVisible || !bBar3DActive || pMsg->message != WM_KEYDOWN)
        return 0;
    switch (pMsg->wParam) {
    case VK_RETURN:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: return 1;
    }
    return 0;
}

// [SECTION] Keys

static void D3DFE3DKeyUp(void)
{
    if (bSubMenu3DActive) {
        if (nSubItem3D > 0)
            D3DFEHighlight3DSubItem(nSubItem3D - 1);
    } else if (nItem3D > 0) {
        D3DFEHighlight3DItem(nItem3D - 1);
        dwSubPopupAlpha3D = 0;
    }
}

static void D3DFE3DKeyDown(void)
{
    if (bSubMenu3DActive) {
        int nSubItems;
        D3DFESelectedSubMenu(&nSubItems);
        if (nSubItem3D < nSubItems - 1)
            D3DFEHighlight3DSubItem(nSubItem3D + 1);
    } else if (nItem3D < D3DFE3DMenuItemCount(nMenu3D) - 1) {
        D3DFEHighlight3DItem(nItem3D + 1);
        dwSubPopupAlpha3D = 0;
    }
}

static void D3DFE3DKeyLeft(void)
{
    if (bSubMenu3DActive) {
        D3DFEClear3DSubItem();
        bSubMenu3DActive = 0;
    } else if (nMenu3D > 0) {
        D3DFESelect3DTitleAndFirstItem(nMenu3D - 1);
        dwPopupAlpha3D = 0;
    }
}

static void D3DFE3DKeyRight(void)
{
    if (bSubMenu3DActive) {
        if (nMenu3D < nMenus3D - 1)
            D3DFESelect3DTitleAndFirstItem(nMenu3D + 1);
        return;
    }
    int nSubItems;
    if (D3DFESelectedSubMenu(&nSubItems) != NULL) {
        // An empty sub-menu is not entered.
        if (nSubItems > 0) {
            D3DFEHighlight3DSubItem(0);
            bSubMenu3DActive = 1;
        }
        return;
    }
    if (nMenu3D < nMenus3D - 1) {
        bool bItemWasHighlighted = nItem3D != -1;
        D3DFESelect3DTitleAndFirstItem(nMenu3D + 1);
        if (bItemWasHighlighted)
            dwPopupAlpha3D = 0;
    }
}

static void D3DFE3DKeyReturn(void)
{
    const Menu3DItem* pTarget = bSubMenu3DActive ? D3DFESelectedSubItem() : D3DFE3DSelectedItem();
    if (pTarget == NULL || pTarget->bGrayed)
        return;
    D3DFEPost3DCommand(pTarget->dwCommand);
    D3DFEClose3DMenus();
}

void D3DFE3DMenuKeyDown(DWORD dwKey)
{
    if (!bMenus3DVisible || !bBar3DActive)
        return;
    switch (dwKey) {
    case VK_UP: D3DFE3DKeyUp(); break;
    case VK_DOWN: D3DFE3DKeyDown(); break;
    case VK_LEFT: D3DFE3DKeyLeft(); break;
    case VK_RIGHT: D3DFE3DKeyRight(); break;
    case VK_RETURN: D3DFE3DKeyReturn(); break;
    }
}

// [SECTION] Pointer

// A press on a symbol of the key hint posts that key, or the exit command for ESC.
static void D3DFE3DHintClick(float fWidth)
{
    if (!(fMouseY3D > 0.0f && fMouseY3D < MENU3D_ROW_HEIGHT))
        return;
    int px = (int)(fMouseX3D * 6.4f);
    if (D3DFE.b3DMenuKeyHints && fWidth > fBarWidth3D + 160.0f) {
        int nWidth = (int)fWidth;
        if (px > nWidth - 158 && px < nWidth - 123)
            PostMessageA(D3DFE.hWnd, WM_KEYDOWN, VK_F1, 0);
        else if (px > nWidth - 123 && px < nWidth - 89)
            PostMessageA(D3DFE.hWnd, WM_KEYDOWN, VK_F2, 0);
        else if (px > nWidth - 89 && px < nWidth - 52)
            PostMessageA(D3DFE.hWnd, WM_KEYDOWN, VK_F3, 0);
    }
    if (fWidth > fBarWidth3D + 54.0f && px > (int)fWidth - 52 && px < (int)fWidth)
        D3DFEPost3DCommand(IDM_EXIT);
}

static void D3DFE3DMouseClosed(UINT uMsg)
{
    int nTitle = D3DFE3DTitleAt();
    if (uMsg == WM_MOUSEMOVE) {
        if (nTitle >= 0 && fMouseX3D > 0.0f)
            D3DFESelect3DTitle(nTitle);
        else if (!D3DFEOn3DBarRow())
            D3DFEClear3DTitle();
    } else if (uMsg == WM_LBUTTONDOWN && nTitle >= 0) {
        D3DFESelect3DTitle(nTitle);
        dwPopupAlpha3D = 0;
        bBar3DActive = 1;
    }
}

static void D3DFE3DMouseMoveOpen(void)
{
    int nTitle = D3DFE3DTitleAt();
    if (nTitle >= 0) {
        if (nTitle != nMenu3D)
            dwPopupAlpha3D = 0;
        D3DFESelect3DTitle(nTitle);
        return;
    }

    const Menu3D* pMenu = &pMenus3D[nMenu3D];
    int nItems = D3DFE3DMenuItemCount(nMenu3D);
    int nRow;
    bool bSeparator;
    if (D3DFEIn3DItemColumn(nMenu3D) && nItems > 0 &&
        D3DFE3DRowAt(pMenu, nItems, MENU3D_COLUMN_TOP, MENU3D_COLUMN_TOP, &nRow, &bSeparator)) {
        if (bSeparator) {
            D3DFEClear3DItem();
        } else {
            if (!pMenu->pItems[nRow].bSelected)
                dwSubPopupAlpha3D = 0;
            D3DFEHighlight3DItem(nRow);
        }
        return;
    }

    if (nItem3D < 0)
        return;
    int nSubItems;
    const Menu3D* pSub = D3DFESelectedSubMenu(&nSubItems);
    if (pSub != NULL && D3DFEIn3DSubColumn(nMenu3D, pSub)) {
        float fTop = D3DFE3DRowTop(pMenu, nItem3D, MENU3D_COLUMN_TOP);
        if (fMouseY3D < fTop && bSubMenu3DActive) {
            D3DFEClear3DSubItem();
            return;
        }
        // Only the lower edges count here, so a pointer above the first sub-item is on it.
        if (D3DFE3DRowAt(pSub, nSubItems, fTop, -INFINITY, &nRow, &bSeparator)) {
            if (bSeparator)
                D3DFEClear3DSubItem();
            else
                D3DFEHighlight3DSubItem(nRow);
            bSubMenu3DActive = 1;
            return;
        }
    }

    if (D3DFEOutside3DItemColumn(nMenu3D)) {
        if (bSubMenu3DActive)
            D3DFEClear3DSubItem();
        else
            D3DFEClear3DItem();
    }
}

// A press (or a release once the column is opaque) with the bar open: on the item column
// or the open sub-menu it activates the highlighted entry; anywhere it closes the menus.
static void D3DFE3DClickOpen(void)
{
    int nSubItems;
    const Menu3D* pSub = D3DFESelectedSubMenu(&nSubItems);
    if (D3DFEIn3DItemColumn(nMenu3D))
        D3DFEActivate3DItem(D3DFE3DSelectedItem());
    else if (pSub != NULL && D3DFEIn3DSubColumn(nMenu3D, pSub))
        D3DFEActivate3DItem(D3DFESelectedSubItem());
    D3DFEClose3DMenus();
}

void D3DFE3DMenuMouse(UINT uMsg)
{
    if (!bMenus3DVisible)
        return;
    DWORD dwWidth, dwHeight;
    D3DFERenderSize(&dwWidth, &dwHeight);
    if (uMsg == WM_LBUTTONDOWN)
        D3DFE3DHintClick((float)dwWidth);

    if (!bBar3DActive) {
        D3DFE3DMouseClosed(uMsg);
        return;
    }
    switch (uMsg) {
    case WM_MOUSEMOVE: D3DFE3DMouseMoveOpen(); break;
    case WM_LBUTTONUP:
        // The release that follows the press which opened a column is not a choice.
        if (dwPopupAlpha3D == 0xFF000000u)
            D3DFE3DClickOpen();
        break;
    case WM_LBUTTONDOWN: D3DFE3DClickOpen(); break;
    }
}
