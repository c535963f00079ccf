// Lumavane's resources: the "&Options" menu, its accelerator keys and the icon.
#include "demo/icon_data.h"
#include "demo/lumavane.h"
#include "win32/resources.h"

// Builds constant tables from the bottom up, entries first and the record that joins them last.
// SetupApplication loads them by the names "MENU", "ACCEL" and "ICON", and ApplicationMessage
// switches on the command ids they carry.
static const ResourceMenuItem OptionsItems[] = {
    { MF_STRING, IDM_TOGGLE_HELP, "Toggle &Help Window\tF3", nullptr, 0 },
    { MF_STRING, IDM_NEXT_PAGE, "&Next Page\tF2", nullptr, 0 },
    { MF_STRING, IDM_PREVIOUS_PAGE, "&Previous Page\tF1", nullptr, 0 },
    { MF_SEPARATOR, 0, nullptr, nullptr, 0 },
    { MF_STRING, IDM_PAUSE, "Pau&se\tSPACE", nullptr, 0 },
    { MF_STRING, IDM_CONTINUE, "&Continue\tENTER", nullptr, 0 },
};
// The 6 counts the separator as well as the five commands, so it must change with OptionsItems.
static const ResourceMenuItem BarItems[] = {
    { MF_POPUP, 0, "&Options", OptionsItems, 6 },
};
static const ResourceMenu Menus[] = { { "MENU", BarItems, 1 } };

// Key names after the tab in the menu captions are only text; a key changed here must be changed
// there too.
static const ACCEL AccelEntries[] = {
    { FVIRTKEY | FNOINVERT, VK_F1, IDM_PREVIOUS_PAGE },
    { FVIRTKEY | FNOINVERT, VK_F2, IDM_NEXT_PAGE },
    { FVIRTKEY | FNOINVERT, VK_F3, IDM_TOGGLE_HELP },
    { FVIRTKEY | FNOINVERT, VK_RETURN, IDM_CONTINUE },
    { FVIRTKEY | FNOINVERT, VK_SPACE, IDM_PAUSE },
};
static const ResourceAccelTable AccelTables[] = { { "ACCEL", AccelEntries, 5 } };

static const ResourceIcon Icons[] = { { "ICON", LumavaneIconImages, LUMAVANE_ICON_IMAGES } };

// Each number is the length of the table before it, kept by hand.
static const ResourceTables Resources = { Menus, 1, AccelTables, 1, Icons, 1 };
WIN32_RESOURCES(Resources);
