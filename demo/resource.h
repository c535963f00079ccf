// Command ids of the demonstration's "&Options" menu and accelerator table, shared by its
// code and its resource script.
#pragma once

#define IDM_TOGGLE_HELP             40001
#define IDM_NEXT_PAGE               40002
#define IDM_PREVIOUS_PAGE           40003
#define IDM_PAUSE                   40005
#define IDM_CONTINUE                40006
