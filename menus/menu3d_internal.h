// What the 3D menus' layout and input share: the geometry of the bar and the columns
// in text units, and lookups into the records. Internal to the 3D menus.
#pragma once

#include "menus/menus.h"

// Left edge of title nMenu: the widths of the titles before it, as the last layout
// measured them. With nMenu = nMenus3D, the right end of the title row.
float D3DFE3DTitleLeft(int nMenu);

// Top of row nItem of a column whose first row has its top at fFirstTop: five units for
// every item and every separator row above it. With nItem = the item count, the bottom
// of the column.
float D3DFE3DRowTop(const Menu3D* pMenu, int nItem, float fFirstTop);

// Item count of top-level menu nMenu, 0 for an index outside the model.
int D3DFE3DMenuItemCount(int nMenu);

// The sub-menu an item opens and its item count; NULL and 0 for an item without one.
Menu3D* D3DFE3DSubMenu(const Menu3DItem* pItem, int* pnItems);
