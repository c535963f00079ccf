// An application's resources, declared as data: menus, accelerator tables and icons,
// found by name (or by MAKEINTRESOURCEA number) by LoadMenuA, LoadAcceleratorsA and
// LoadIconA. The application registers its tables once, before WinMain runs:
//
//     static const ResourceMenuItem fileItems[] = {
//         {MF_STRING, IDM_EXIT, "E&xit\tEsc", nullptr, 0},
//     };
//     static const ResourceMenuItem barItems[] = {
//         {MF_POPUP, 0, "&File", fileItems, 1},
//     };
//     static const ResourceMenu menus[] = {{"MENU", barItems, 1}};
//     static const ResourceTables resources = {menus, 1, nullptr, 0, nullptr, 0};
//     WIN32_RESOURCES(resources);
#pragma once

#include <cstdint>

#include "win32/win32.h"

struct ResourceMenuItem {
    UINT flags;                         // MF_STRING, MF_POPUP or MF_SEPARATOR, with state bits
    UINT id;                            // command id (unused for pop-ups and separators)
    const char* text;                   // item text with '&' and '\t'; NULL for separators
    const ResourceMenuItem* popupItems; // the pop-up's items when flags has MF_POPUP
    int popupCount;
};

struct ResourceMenu {
    const char* name;                   // "MENU", or MAKEINTRESOURCEA(n)
    const ResourceMenuItem* items;      // the bar's items
    int count;
};

struct ResourceAccelTable {
    const char* name;
    const ACCEL* entries;
    int count;
};

// One picture of an icon: 32-bit ARGB, rows top to bottom.
struct ResourceIconImage {
    int width;                          // pixels
    int height;                         // pixels
    const uint32_t* argb;               // width * height pixels
};

struct ResourceIcon {
    const char* name;
    const ResourceIconImage* images;    // a few sizes of the same icon
    int count;
};

struct ResourceTables {
    const ResourceMenu* menus;
    int menuCount;
    const ResourceAccelTable* accelTables;
    int accelTableCount;
    const ResourceIcon* icons;
    int iconCount;
};

// Makes the tables visible to the Load* functions. A later call replaces them.
void win32_register_resources(const ResourceTables* tables);

// Registers tables from a static initialiser of the application's own file.
#define WIN32_RESOURCES(tables) \
    static const bool win32ResourcesRegistered_ = (win32_register_resources(&(tables)), true)

// The pictures of an icon handle from LoadIconA (NULL for other handles): the backend
// takes one of them as the window icon.
const ResourceIcon* win32_icon_resource(HICON hIcon);
