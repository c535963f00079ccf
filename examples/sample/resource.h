// Command ids of the sample's "&Sample" menu and accelerator table, shared by its code and
// its resource script.
#pragma once

#define IDM_SAMPLE_FASTER   40101
#define IDM_SAMPLE_REVERSE  40102
