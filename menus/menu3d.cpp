// The 3D menu model: plain records copied once from the window menu bar (one Menu3D per
// pop-up, one Menu3DItem per item, one level of sub-menus), each title, item and
// separator row with a one-line text window, and their check marks and grayed states
// updated by command id.
//
// Index
//   [SECTION] Records and text
//   [SECTION] Conversion
//   [SECTION] Text windows
//   [SECTION] Check and enable by command id
//   [SECTION] Release and free
#include "menus/menu3d_internal.h"

#include <cstdio>
#include <cstring>

#include "text/glyphon.h"

// [SECTION] Records and text

int nMenus3D = 0;
int nSubMenus3D = 0;
int* pnMenuItems3D = NULL;
int* pnSubMenuItems3D = NULL;
Menu3D* pMenus3D = NULL;
Menu3D* pSubMenus3D = NULL;
int nBarWindow3D = 0;

#define MENU3D_ITEM_PADDING    5.0f   // added to the measured item text, text units
#define MENU3D_DASHES_PER_UNIT 1.29f  // '-' characters per unit of column width
#define MENU3D_TITLE_COLUMNS   20
#define MENU3D_ROW_COLUMNS     150
#define MENU3D_BAR_COLUMNS     500
#define MENU3D_HIDDEN_WINDOW   (GLYPHON_PLAIN_FRAME | GLYPHON_HIDE_TITLE | GLYPHON_HIDE_BODY)

char* D3DFEStripMenuText(const char* szText)
{
    static char szStripped[MENU3D_TEXT_SIZE];
    const size_t nMax = sizeof(szStripped) - 1;
    size_t n = 0;
    for (const char* p = szText; *p && n < nMax; p++) {
        if (*p == '&')
            continue;
        if (*p != '\t') {
            szStripped[n++] = *p;
            continue;
        }
        // The key after the tab, in brackets, ends the text.
        for (const char* q = "  ("; *q && n < nMax; q++)
            szStripped[n++] = *q;
        for (p++; *p && *p != ' ' && n < nMax; p++)
            szStripped[n++] = *p;
        if (n < nMax)
            szStripped[n++] = ')';
        break;
    }
    szStripped[n] = '\0';
    return szStripped;
}

int D3DFE3DMenuItemCount(int nMenu)
{
    if (nMenu < 0 || nMenu >= nMenus3D || pnMenuItems3D == NULL)
        return 0;
    return pnMenuItems3D[nMenu];
}

Menu3D* D3DFE3DSubMenu(const Menu3DItem* pItem, int* pnItems)
{
    *pnItems = 0;
    if (pItem == NULL || !pItem->bSubMenu || pItem->nSubMenu < 0 ||
        pItem->nSubMenu >= nSubMenus3D || pSubMenus3D == NULL)
        return NULL;
    *pnItems = pnSubMenuItems3D[pItem->nSubMenu];
    return &pSubMenus3D[pItem->nSubMenu];
}

// [SECTION] Conversion

// A separator is an item with the separator bit and no pop-up of its own: a pop-up item
// carries its pop-up's item count in the high byte of its state, which can set that bit.
static bool D3DFEIsSeparator(HMENU hMenu, int nPos)
{
    UINT uState = GetMenuState(hMenu, (UINT)nPos, MF_BYPOSITION);
    return (uState & MF_SEPARATOR) && GetSubMenu(hMenu, nPos) == NULL;
}

// Items of a pop-up that are not separators.
static int D3DFECountItems(HMENU hMenu)
{
    int nItems = 0;
    int nCount = GetMenuItemCount(hMenu);
    for (int p = 0; p < nCount; p++)
        if (!D3DFEIsSeparator(hMenu, p))
            nItems++;
    return nItems;
}

// Top-level pop-ups of the bar; a bar that could not be made has none.
static int D3DFECountBarMenus(void)
{
    int nCount = GetMenuItemCount(D3DFE.hMainMenu);
    return nCount > 0 ? nCount : 0;
}

static int D3DFECount3DMenuItems(void)
{
    for (int i = 0; i < nMenus3D; i++)
        pnMenuItems3D[i] = D3DFECountItems(GetSubMenu(D3DFE.hMainMenu, i));
    return 1;
}

static int D3DFECount3DSubMenus(void)
{
    int nSubMenus = 0;
    for (int i = 0; i < D3DFECountBarMenus(); i++) {
        HMENU hPopup = GetSubMenu(D3DFE.hMainMenu, i);
        int nCount = GetMenuItemCount(hPopup);
        for (int p = 0; p < nCount; p++)
            if (GetSubMenu(hPopup, p) != NULL)
                nSubMenus++;
    }
    return nSubMenus;
}

static int D3DFECount3DSubMenuItems(void)
{
    int k = 0;
    for (int i = 0; i < nMenus3D; i++) {
        HMENU hPopup = GetSubMenu(D3DFE.hMainMenu, i);
        int nCount = GetMenuItemCount(hPopup);
        for (int p = 0; p < nCount && k < nSubMenus3D; p++) {
            HMENU hSub = GetSubMenu(hPopup, p);
            if (hSub != NULL)
                pnSubMenuItems3D[k++] = D3DFECountItems(hSub);
        }
    }
    return 1;
}

// A zero-filled block of n records of `size` bytes, or NULL.
static void* D3DFEAlloc3D(int n, size_t size)
{
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (SIZE_T)n * size);
}

static void D3DFEFree3D(void* p)
{
    if (p != NULL)
        HeapFree(GetProcessHeap(), 0, p);
}

// Copies item p of hMenu into pItem and widens the column to fit its text.
static void D3DFEStore3DItem(Menu3DItem* pItem, HMENU hMenu, int p, float* pfItemWidth)
{
    char szText[D3DFE_MENU_TEXT_SIZE];
    GetMenuStringA(hMenu, (UINT)p, szText, sizeof(szText), MF_BYPOSITION);
    snprintf(pItem->szText, sizeof(pItem->szText), "%s", D3DFEStripMenuText(szText));
    float fWidth = GlyphonGetLength(MENU3D_TEXT_SCALE, pItem->szText) + MENU3D_ITEM_PADDING;
    if (fWidth > *pfItemWidth)
        *pfItemWidth = fWidth;
    UINT uState = GetMenuState(hMenu, (UINT)p, MF_BYPOSITION);
    pItem->dwCommand = GetMenuItemID(hMenu, p);
    pItem->bGrayed = (uState & MF_GRAYED) ? 1 : 0;
    pItem->bChecked = (uState & MF_CHECKED) ? 1 : 0;
}

// The items of a sub-menu: its own pop-ups become plain items, only two levels exist.
static void D3DFEConvert3DSubMenu(Menu3D* pSub, HMENU hSub)
{
    int nCount = GetMenuItemCount(hSub);
    int n = 0;
    for (int p = 0; p < nCount; p++) {
        if (D3DFEIsSeparator(hSub, p)) {
            if (n > 0)
                pSub->pItems[n - 1].bSeparatorAfter = 1;
            continue;
        }
        D3DFEStore3DItem(&pSub->pItems[n++], hSub, p, &pSub->fItemWidth);
    }
    if (pSub->fItemWidth < MENU3D_MIN_ITEM_WIDTH)
        pSub->fItemWidth = MENU3D_MIN_ITEM_WIDTH;
}

static int D3DFEConvertFailed(void)
{
    OutputDebugStringA("Tervane *ERROR* : ConvertTo3DMenus() failed.\n");
    D3DFEErrorBox(D3DFE.hWnd, "Failed to allocate 3D menu memory\nExiting program");
    return 0;
}

int D3DFEConvertTo3DMenus(void)
{
    nMenus3D = D3DFECountBarMenus();
    nSubMenus3D = D3DFECount3DSubMenus();
    if (nMenus3D > 0 && (pnMenuItems3D = (int*)D3DFEAlloc3D(nMenus3D, sizeof(int))) == NULL)
        return D3DFEConvertFailed();
    if (nSubMenus3D > 0 &&
        (pnSubMenuItems3D = (int*)D3DFEAlloc3D(nSubMenus3D, sizeof(int))) == NULL)
        return D3DFEConvertFailed();
    if (nMenus3D > 0 && (pMenus3D = (Menu3D*)D3DFEAlloc3D(nMenus3D, sizeof(Menu3D))) == NULL)
        return D3DFEConvertFailed();
    if (nSubMenus3D > 0 &&
        (pSubMenus3D = (Menu3D*)D3DFEAlloc3D(nSubMenus3D, sizeof(Menu3D))) == NULL)
        return D3DFEConvertFailed();
    D3DFECount3DMenuItems();
    D3DFECount3DSubMenuItems();

    int k = 0;
    for (int i = 0; i < nMenus3D; i++) {
        Menu3D* pMenu = &pMenus3D[i];
        char szTitle[D3DFE_MENU_TEXT_SIZE];
        GetMenuStringA(D3DFE.hMainMenu, (UINT)i, szTitle, sizeof(szTitle), MF_BYPOSITION);
        pMenu->pItems = (Menu3DItem*)D3DFEAlloc3D(pnMenuItems3D[i], sizeof(Menu3DItem));
        if (pMenu->pItems == NULL)
            return D3DFEConvertFailed();

        HMENU hPopup = GetSubMenu(D3DFE.hMainMenu, i);
        int nCount = GetMenuItemCount(hPopup);
        int n = 0;
        for (int p = 0; p < nCount; p++) {
            HMENU hSub = GetSubMenu(hPopup, p);
            if (hSub != NULL) {
                Menu3D* pSub = &pSubMenus3D[k];
                pMenu->pItems[n].bSubMenu = 1;
                pMenu->pItems[n].nSubMenu = k;
                pSub->pItems = (Menu3DItem*)D3DFEAlloc3D(pnSubMenuItems3D[k], sizeof(Menu3DItem));
                if (pSub->pItems == NULL)
                    return D3DFEConvertFailed();
                D3DFEConvert3DSubMenu(pSub, hSub);
                k++;
            } else if (D3DFEIsSeparator(hPopup, p)) {
                if (n > 0)
                    pMenu->pItems[n - 1].bSeparatorAfter = 1;
                continue;
            }
            D3DFEStore3DItem(&pMenu->pItems[n++], hPopup, p, &pMenu->fItemWidth);
        }
        snprintf(pMenu->szText, sizeof(pMenu->szText), "%s", D3DFEStripMenuText(szTitle));
        if (pMenu->fItemWidth < MENU3D_MIN_ITEM_WIDTH)
            pMenu->fItemWidth = MENU3D_MIN_ITEM_WIDTH;
    }
    return 1;
}

// [SECTION] Text windows

// A window whose text stays hidden until the layout places and shows it. A window the
// text tool could not create is index 0, which the text tool never hands out and on
// which its calls draw and write nothing, so such an element simply stays invisible.
static void D3DFEHide3DWindow(int nWindow)
{
    GlyphonSetWindowFlags(nWindow, MENU3D_HIDDEN_WINDOW);
}

static void D3DFEWrite3DItemText(const Menu3DItem* pItem)
{
    if (pItem->bChecked)
        GlyphonWindowPrint(pItem->nWindow, "%%%s", pItem->szText);
    else
        GlyphonWindowPrint(pItem->nWindow, "   %s", pItem->szText);
}

static void D3DFECreate3DItemWindows(Menu3DItem* pItem, float fItemWidth)
{
    pItem->nWindow = GlyphonCreateWindow(MENU3D_ROW_COLUMNS, 1);
    GlyphonWindowPrint(pItem->nWindow, "   %s", pItem->szText);
    D3DFEHide3DWindow(pItem->nWindow);
    if (pItem->bSeparatorAfter) {
        char szDashes[MENU3D_ROW_COLUMNS + 1];
        int nDashes = (int)((fItemWidth - 2.0f) * MENU3D_DASHES_PER_UNIT);
        if (nDashes < 0)
            nDashes = 0;
        if (nDashes > MENU3D_ROW_COLUMNS)
            nDashes = MENU3D_ROW_COLUMNS;
        memset(szDashes, '-', (size_t)nDashes);
        szDashes[nDashes] = '\0';
        pItem->nSeparatorWindow = GlyphonCreateWindow(MENU3D_ROW_COLUMNS, 1);
        GlyphonWindowWrite(pItem->nSeparatorWindow, szDashes);
        D3DFEHide3DWindow(pItem->nSeparatorWindow);
    }
    if (pItem->bSubMenu) {
        GlyphonClearWindow(pItem->nWindow);
        GlyphonWindowPrint(pItem->nWindow, "   %s $", pItem->szText);
    }
}

int D3DFECreate3DMenus(void)
{
    for (int i = 0; i < nMenus3D; i++) {
        Menu3D* pMenu = &pMenus3D[i];
        pMenu->nWindow = GlyphonCreateWindow(MENU3D_TITLE_COLUMNS, 1);
        GlyphonWindowWrite(pMenu->nWindow, pMenu->szText);
        D3DFEHide3DWindow(pMenu->nWindow);
        for (int k = 0; k < pnMenuItems3D[i]; k++)
            D3DFECreate3DItemWindows(&pMenu->pItems[k], pMenu->fItemWidth);
    }
    for (int s = 0; s < nSubMenus3D; s++)
        for (int k = 0; k < pnSubMenuItems3D[s]; k++)
            D3DFECreate3DItemWindows(&pSubMenus3D[s].pItems[k], pSubMenus3D[s].fItemWidth);
    nBarWindow3D = GlyphonCreateWindow(MENU3D_BAR_COLUMNS, 1);
    GlyphonWindowWrite(nBarWindow3D, "");
    D3DFEHide3DWindow(nBarWindow3D);
    return 1;
}

// [SECTION] Check and enable by command id

// The first item of the menu that carries this command, or NULL.
static Menu3DItem* D3DFEFind3DItem(const Menu3D* pMenu, int nItems, DWORD dwCommand)
{
    for (int k = 0; k < nItems; k++)
        if (pMenu->pItems[k].dwCommand == dwCommand)
            return &pMenu->pItems[k];
    return NULL;
}

static void D3DFECheck3DItem(Menu3DItem* pItem, int bCheck)
{
    if (pItem == NULL)
        return;
    pItem->bChecked = bCheck ? 1 : 0;
    GlyphonClearWindow(pItem->nWindow);
    D3DFEWrite3DItemText(pItem);
}

int D3DFECheck3DMenuItem(DWORD dwCommand, int bCheck)
{
    for (int i = 0; i < nMenus3D; i++)
        D3DFECheck3DItem(D3DFEFind3DItem(&pMenus3D[i], pnMenuItems3D[i], dwCommand), bCheck);
    for (int s = 0; s < nSubMenus3D; s++)
        D3DFECheck3DItem(D3DFEFind3DItem(&pSubMenus3D[s], pnSubMenuItems3D[s], dwCommand), bCheck);
    return 1;
}

int D3DFEEnable3DMenuItem(DWORD dwCommand, int bGray)
{
    for (int i = 0; i < nMenus3D; i++) {
        Menu3DItem* pItem = D3DFEFind3DItem(&pMenus3D[i], pnMenuItems3D[i], dwCommand);
        if (pItem != NULL)
            pItem->bGrayed = bGray ? 1 : 0;
    }
    for (int s = 0; s < nSubMenus3D; s++) {
        Menu3DItem* pItem = D3DFEFind3DItem(&pSubMenus3D[s], pnSubMenuItems3D[s], dwCommand);
        if (pItem != NULL)
            pItem->bGrayed = bGray ? 1 : 0;
    }
    return 1;
}

// [SECTION] Release and free

static void D3DFEDelete3DItemWindows(Menu3D* pMenu, int nItems)
{
    if (pMenu->pItems == NULL)
        return;
    for (int k = 0; k < nItems; k++) {
        Menu3DItem* pItem = &pMenu->pItems[k];
        GlyphonDeleteWindow(pItem->nWindow);
        pItem->nWindow = 0;
        if (pItem->bSeparatorAfter) {
            GlyphonDeleteWindow(pItem->nSeparatorWindow);
            pItem->nSeparatorWindow = 0;
        }
    }
}

// Works on whatever part of the model exists, so it is safe after a failed conversion.
void D3DFERelease3DMenus(void)
{
    for (int i = 0; pMenus3D != NULL && i < nMenus3D; i++) {
        GlyphonDeleteWindow(pMenus3D[i].nWindow);
        pMenus3D[i].nWindow = 0;
        if (pnMenuItems3D != NULL)
            D3DFEDelete3DItemWindows(&pMenus3D[i], pnMenuItems3D[i]);
    }
    for (int s = 0; pSubMenus3D != NULL && pnSubMenuItems3D != NULL && s < nSubMenus3D; s++)
        D3DFEDelete3DItemWindows(&pSubMenus3D[s], pnSubMenuItems3D[s]);
}

// Frees every block and returns the model to its unconverted state, selection included,
// so nothing can reach the freed records afterwards.
void D3DFEFree3DMenus(void)
{
    D3DFEClose3DMenus();
    D3DFEFree3D(pnSubMenuItems3D);
    D3DFEFree3D(pnMenuItems3D);
    for (int s = 0; pSubMenus3D != NULL && s < nSubMenus3D; s++)
        D3DFEFree3D(pSubMenus3D[s].pItems);
    for (int i = 0; pMenus3D != NULL && i < nMenus3D; i++)
        D3DFEFree3D(pMenus3D[i].pItems);
    D3DFEFree3D(pSubMenus3D);
    D3DFEFree3D(pMenus3D);
    pnSubMenuItems3D = NULL;
    pnMenuItems3D = NULL;
    pSubMenus3D = NULL;
    pMenus3D = NULL;
    nMenus3D = 0;
    nSubMenus3D = 0;
}
