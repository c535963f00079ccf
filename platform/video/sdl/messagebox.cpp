// The sdl backend's message boxes: a real modal box with OK, or OK and Cancel.
#include "video/headless/headless.h"
#include "video/sdl/sdl_internal.h"
#include "win32/win32.h"

int sdl_message_box(const char* caption, const char* text, uint32_t style)
{
    const bool hasCancel = (style & 0xF) == MB_OKCANCEL;
    // Enter presses OK; Esc presses Cancel, or OK when there is no Cancel.
    SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    if (!hasCancel)
        buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    const uint32_t icon = style & 0xF0;
    if (icon == MB_ICONERROR)
        kind = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxData box = {};
    box.flags = kind;
    box.window = g_sdl.window;
    box.title = caption ? caption : "Error";
    box.message = text ? text : "";
    box.numbuttons = hasCancel ? 2 : 1;
    box.buttons = buttons;

    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return headless_message_box(caption, text, style);   // no box possible: answer by policy
    // Closing the box counts as its Esc button.
    if (pressed != IDOK && pressed != IDCANCEL)
        pressed = hasCancel ? IDCANCEL : IDOK;
    return pressed;
}
