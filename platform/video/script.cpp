// Scripted input: parsing of the --input script and its release frame by frame.
#include "video/script.h"

#include <strings.h>

#include "win32/internal.h"

namespace {

// Turns script text into key and mouse events tied to frame numbers, and feeds them to the Win32
// input queue as frames pass. Parsing splits the text at commas and each item at colons, and
// builds a list apart from the pending one, so a bad item changes neither that nor the caller's
// list. video_script_set then installs a list, replacing what was still waiting.
// video_script_release takes the current frame count, removes the events that are due and queues
// them.
std::vector<VideoScriptEvent> g_scriptPending;   // in script order

struct ScriptKeyName {
    const char* name;
    uint32_t virtualKey;
};

const ScriptKeyName kScriptKeys[] = {
    {"F1", VK_F1},         {"F2", VK_F2},         {"F3", VK_F3},       {"F4", VK_F4},
    {"F5", VK_F5},         {"F6", VK_F6},         {"F7", VK_F7},       {"F8", VK_F8},
    {"F9", VK_F9},         {"F10", VK_F10},       {"F11", VK_F11},     {"F12", VK_F12},
    {"SPACE", VK_SPACE},   {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"TAB", VK_TAB},
    {"LEFT", VK_LEFT},     {"UP", VK_UP},         {"RIGHT", VK_RIGHT}, {"DOWN", VK_DOWN},
    {"ALT", VK_MENU},
};

// The virtual-key code of a key name (any case), or 0.
uint32_t script_key(const std::string& name)
{
    // Virtual-key codes of digits and letters equal their upper-case ASCII codes, so "a" and "A"
    // both give 0x41. The table therefore holds only longer names.
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= '0' && c <= '9')
            return uint32_t(c);
        if (c >= 'A' && c <= 'Z')
            return uint32_t(c);
        if (c >= 'a' && c <= 'z')
            return uint32_t(c - 'a' + 'A');
        return 0;
    }
    for (const ScriptKeyName& k : kScriptKeys)
        if (strcasecmp(k.name, name.c_str()) == 0)
            return k.virtualKey;
    return 0;
}

std::vector<std::string> script_split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        // For the last part end is npos, and substr cuts the oversized length to what is left.
        // Empty text gives one empty part, so the result always has a first element.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

void script_key_event(std::vector<VideoScriptEvent>& out, uint32_t frame, VideoEventType type,
                      uint32_t virtualKey)
{
    VideoEvent e{};
    e.type = type;
    e.virtualKey = virtualKey;
    out.push_back({frame, e});
}

// A coordinate in [-32768, 32767]: negative ones lie left of or above the client area
// (the menu bar is above it).
bool script_coordinate(const std::string& text, int* value)
{
    // The sign is taken off here because video_parse_number accepts digits only. "-10" parses as
    // 10 and is negated, while "--5" fails at the second sign.
    const bool negative = !text.empty() && text[0] == '-';
    uint32_t magnitude;
    if (!video_parse_number(text.c_str() + (negative ? 1 : 0), 0, negative ? 32768 : 32767,
                            &magnitude))
        return false;
    *value = negative ? -int(magnitude) : int(magnitude);
    return true;
}

bool script_item(const std::string& item, std::vector<VideoScriptEvent>& out)
{
    const std::vector<std::string> fields = script_split(item, ':');
    uint32_t frame;
    if (!video_parse_number(fields[0].c_str(), 0, UINT32_MAX, &frame))
        return false;

    if (fields.size() == 2) {
        std::string key = fields[1];
        uint32_t modifier = 0;
        // The prefix is four characters long. After it only RETURN and F4 are accepted, so
        // "3:ALT+TAB" is a bad item.
        if (strncasecmp(key.c_str(), "ALT+", 4) == 0) {
            key = key.substr(4);
            if (strcasecmp(key.c_str(), "RETURN") != 0 && strcasecmp(key.c_str(), "F4") != 0)
                return false;
            modifier = VK_MENU;
        }
        const uint32_t vk = script_key(key);
        if (vk == 0)
            return false;
        // Alt goes down before the key and up after it, so the key arrives while Alt is held.
        // "3:ALT+F4" gives four events, all for frame 3.
        if (modifier)
            script_key_event(out, frame, VIDEO_EVENT_KEY_DOWN, modifier);
        script_key_event(out, frame, VIDEO_EVENT_KEY_DOWN, vk);
        script_key_event(out, frame, VIDEO_EVENT_KEY_UP, vk);
        if (modifier)
            script_key_event(out, frame, VIDEO_EVENT_KEY_UP, modifier);
        return true;
    }

    if (fields.size() == 4) {
        VideoEvent e{};
        if (strcasecmp(fields[1].c_str(), "move") == 0)
            e.type = VIDEO_EVENT_MOUSE_MOVE;
        else if (strcasecmp(fields[1].c_str(), "down") == 0)
            e.type = VIDEO_EVENT_MOUSE_DOWN;
        else if (strcasecmp(fields[1].c_str(), "up") == 0)
            e.type = VIDEO_EVENT_MOUSE_UP;
        else
            return false;
        // Both coordinates must parse before the event is added.
        if (!script_coordinate(fields[2], &e.x) || !script_coordinate(fields[3], &e.y))
            return false;
        out.push_back({frame, e});
        return true;
    }
    return false;
}

} // namespace

bool video_parse_number(const char* text, uint32_t min, uint32_t max, uint32_t* value,
                        const char** end)
{
    const char* p = text;
    uint64_t v = 0;
    // Digits stop being read once v exceeds max, so the 64-bit value cannot overflow however long
    // the text is. With max 32767, "400000" stops at 40000 and is then rejected.
    while (*p >= '0' && *p <= '9' && v <= max)
        v = v * 10 + uint64_t(*p++ - '0');
    // No digits at all leaves p at the start, which rejects empty text. On failure neither value
    // nor end is written.
    if (p == text || v < min || v > max || (!end && *p))
        return false;
    if (end)
        *end = p;
    *value = uint32_t(v);
    return true;
}

bool video_script_parse(const std::string& script, std::vector<VideoScriptEvent>& events,
                        std::string& error)
{
    std::vector<VideoScriptEvent> parsed;
    // An empty script or a trailing comma yields an empty item, which has no frame number and
    // fails the parse.
    for (const std::string& item : script_split(script, ',')) {
        if (!script_item(item, parsed)) {
            error = "bad input item \"" + item +
                    "\" (expected FRAME:KEY, FRAME:move:X:Y, FRAME:down:X:Y or FRAME:up:X:Y)";
            return false;
        }
    }
    events = std::move(parsed);
    return true;
}

void video_script_set(const std::vector<VideoScriptEvent>& events)
{
    g_scriptPending = events;
}

bool video_script_pending()
{
    return !g_scriptPending.empty();
}

void video_script_release(uint32_t frame)
{
    // Take the due events out first: queueing input may run code that presents again.
    std::vector<VideoEvent> due;
    auto it = g_scriptPending.begin();
    // The whole list is scanned because items need not be in frame order: with "9:F1,2:F2", frame
    // 2 releases F2 and keeps F1.
    while (it != g_scriptPending.end()) {
        // Comparing with <= also delivers events whose frame number was passed over between two
        // calls, and those for frame 0.
        if (it->frame <= frame) {
            due.push_back(it->event);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = g_scriptPending.erase(it);
        } else {
            ++it;
        }
    }
    // These events have already left the pending list, so a nested release cannot queue them a
    // second time.
    for (const VideoEvent& e : due)
        win32_queue_input(e);
}
