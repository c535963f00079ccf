// Ids of the resource-script fixture.
#pragma once

#define IDM_FIRST   100
#define IDM_SECOND  0x65
#define IDR_NUMBERED 7
