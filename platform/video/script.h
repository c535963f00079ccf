// Scripted input for unattended runs: events tied to frame numbers, released into the
// Win32 input queue when that many frames have passed. Frames are counted by presents,
// and, until the first present, by the program finding its queue empty again (see
// platform_queue_found_empty), so a program that never presents gets its script too.
//
// Script: items separated by commas, each `FRAME:KEY`, `FRAME:move:X:Y`,
// `FRAME:down:X:Y` or `FRAME:up:X:Y`. KEY is F1..F12, SPACE, RETURN, ESCAPE, TAB,
// LEFT, UP, RIGHT, DOWN, ALT, ALT+RETURN, ALT+F4, or a letter or digit; a key item is
// a press (down, then up). X and Y are client pixels, from -32768 to 32767: the menu bar
// lies above the client area, so `5:down:20:-10` clicks its first title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/backend.h"

struct VideoScriptEvent {
    uint32_t frame;             // released once this many frames have passed
    VideoEvent event;
};

// A decimal number in [min, max], without sign or blanks. With `end`, it receives where
// the digits stopped; without it, nothing may follow the digits.
bool video_parse_number(const char* text, uint32_t min, uint32_t max, uint32_t* value,
                        const char** end = nullptr);

// Parses a script into events in script order; false with a message naming the bad item.
bool video_script_parse(const std::string& script, std::vector<VideoScriptEvent>& events,
                        std::string& error);

// Replaces the pending script.
void video_script_set(const std::vector<VideoScriptEvent>& events);

// Queues every pending event whose frame is at most `frame`, in script order.
void video_script_release(uint32_t frame);
bool video_script_pending();            // events are still waiting for their frame
