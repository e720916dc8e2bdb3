// compat/dinput/keys.cpp — the key tables: SDL scancodes to DirectInput key codes by key position,
// English key names and the US-layout virtual keys and characters behind MapVirtualKeyA.
#include "compat/dinput.h"

#include <SDL.h>

namespace {

// Each row serves both directions: di_DikFromScancode matches the first field and
// di_ScancodeFromDik the second. A new key therefore needs one row here, plus a kKeys row if it
// should also have a name.
struct ScanPair {
    SDL_Scancode scancode;
    // The lookups compare this as an int, so an argument below 0 or above 0xFF matches no row
    // instead of wrapping onto a real key.
    BYTE dik;
};

// By position, so every layout gives the same codes; the first row of a code wins for the reverse.
const ScanPair kScanPairs[] = {
    { SDL_SCANCODE_ESCAPE, DIK_ESCAPE },
    { SDL_SCANCODE_1, DIK_1 },
    { SDL_SCANCODE_2, DIK_2 },
    { SDL_SCANCODE_3, DIK_3 },
    { SDL_SCANCODE_4, DIK_4 },
    { SDL_SCANCODE_5, DIK_5 },
    { SDL_SCANCODE_6, DIK_6 },
    { SDL_SCANCODE_7, DIK_7 },
    { SDL_SCANCODE_8, DIK_8 },
    { SDL_SCANCODE_9, DIK_9 },
    { SDL_SCANCODE_0, DIK_0 },
    { SDL_SCANCODE_MINUS, DIK_MINUS },
    { SDL_SCANCODE_EQUALS, DIK_EQUALS },
    { SDL_SCANCODE_BACKSPACE, DIK_BACK },
    { SDL_SCANCODE_TAB, DIK_TAB },
    { SDL_SCANCODE_Q, DIK_Q },
    { SDL_SCANCODE_W, DIK_W },
    { SDL_SCANCODE_E, DIK_E },
    { SDL_SCANCODE_R, DIK_R },
    { SDL_SCANCODE_T, DIK_T },
    { SDL_SCANCODE_Y, DIK_Y },
    { SDL_SCANCODE_U, DIK_U },
    { SDL_SCANCODE_I, DIK_I },
    { SDL_SCANCODE_O, DIK_O },
    { SDL_SCANCODE_P, DIK_P },
    { SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET },
    { SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET },
    { SDL_SCANCODE_RETURN, DIK_RETURN },
    { SDL_SCANCODE_LCTRL, DIK_LCONTROL },
    { SDL_SCANCODE_A, DIK_A },
    { SDL_SCANCODE_S, DIK_S },
    { SDL_SCANCODE_D, DIK_D },
    { SDL_SCANCODE_F, DIK_F },
    { SDL_SCANCODE_G, DIK_G },
    { SDL_SCANCODE_H, DIK_H },
    { SDL_SCANCODE_J, DIK_J },
    { SDL_SCANCODE_K, DIK_K },
    { SDL_SCANCODE_L, DIK_L },
    { SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON },
    { SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE },
    { SDL_SCANCODE_GRAVE, DIK_GRAVE },
    { SDL_SCANCODE_LSHIFT, DIK_LSHIFT },
    { SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH },
    { SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH },
    { SDL_SCANCODE_Z, DIK_Z },
    { SDL_SCANCODE_X, DIK_X },
    { SDL_SCANCODE_C, DIK_C },
    { SDL_SCANCODE_V, DIK_V },
    { SDL_SCANCODE_B, DIK_B },
    { SDL_SCANCODE_N, DIK_N },
    { SDL_SCANCODE_M, DIK_M },
    { SDL_SCANCODE_COMMA, DIK_COMMA },
    { SDL_SCANCODE_PERIOD, DIK_PERIOD },
    { SDL_SCANCODE_SLASH, DIK_SLASH },
    { SDL_SCANCODE_RSHIFT, DIK_RSHIFT },
    { SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY },
    { SDL_SCANCODE_LALT, DIK_LMENU },
    { SDL_SCANCODE_SPACE, DIK_SPACE },
    { SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL },
    { SDL_SCANCODE_F1, DIK_F1 },
    { SDL_SCANCODE_F2, DIK_F2 },
    { SDL_SCANCODE_F3, DIK_F3 },
    { SDL_SCANCODE_F4, DIK_F4 },
    { SDL_SCANCODE_F5, DIK_F5 },
    { SDL_SCANCODE_F6, DIK_F6 },
    { SDL_SCANCODE_F7, DIK_F7 },
    { SDL_SCANCODE_F8, DIK_F8 },
    { SDL_SCANCODE_F9, DIK_F9 },
    { SDL_SCANCODE_F10, DIK_F10 },
    { SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK },
    { SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL },
    { SDL_SCANCODE_KP_7, DIK_NUMPAD7 },
    { SDL_SCANCODE_KP_8, DIK_NUMPAD8 },
    { SDL_SCANCODE_KP_9, DIK_NUMPAD9 },
    { SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT },
    { SDL_SCANCODE_KP_4, DIK_NUMPAD4 },
    { SDL_SCANCODE_KP_5, DIK_NUMPAD5 },
    { SDL_SCANCODE_KP_6, DIK_NUMPAD6 },
    { SDL_SCANCODE_KP_PLUS, DIK_ADD },
    { SDL_SCANCODE_KP_1, DIK_NUMPAD1 },
    { SDL_SCANCODE_KP_2, DIK_NUMPAD2 },
    { SDL_SCANCODE_KP_3, DIK_NUMPAD3 },
    { SDL_SCANCODE_KP_0, DIK_NUMPAD0 },
    { SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL },
    { SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102 },
    { SDL_SCANCODE_F11, DIK_F11 },
    { SDL_SCANCODE_F12, DIK_F12 },
    { SDL_SCANCODE_F13, DIK_F13 },
    { SDL_SCANCODE_F14, DIK_F14 },
    { SDL_SCANCODE_F15, DIK_F15 },
    { SDL_SCANCODE_INTERNATIONAL2, DIK_KANA },
    { SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1 },
    { SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT },
    { SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT },
    { SDL_SCANCODE_INTERNATIONAL3, DIK_YEN },
    { SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS },
    { SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK },
    { SDL_SCANCODE_LANG2, DIK_KANJI },
    { SDL_SCANCODE_STOP, DIK_STOP },
    { SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK },
    { SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER },
    { SDL_SCANCODE_RCTRL, DIK_RCONTROL },
    { SDL_SCANCODE_MUTE, DIK_MUTE },
    { SDL_SCANCODE_AUDIOMUTE, DIK_MUTE },
    { SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR },
    { SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE },
    { SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP },
    { SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN },
    { SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP },
    { SDL_SCANCODE_AC_HOME, DIK_WEBHOME },
    { SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA },
    { SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE },
    { SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ },
    { SDL_SCANCODE_SYSREQ, DIK_SYSRQ },
    { SDL_SCANCODE_RALT, DIK_RMENU },
    { SDL_SCANCODE_PAUSE, DIK_PAUSE },
    { SDL_SCANCODE_HOME, DIK_HOME },
    { SDL_SCANCODE_UP, DIK_UP },
    { SDL_SCANCODE_PAGEUP, DIK_PRIOR },
    { SDL_SCANCODE_LEFT, DIK_LEFT },
    { SDL_SCANCODE_RIGHT, DIK_RIGHT },
    { SDL_SCANCODE_END, DIK_END },
    { SDL_SCANCODE_DOWN, DIK_DOWN },
    { SDL_SCANCODE_PAGEDOWN, DIK_NEXT },
    { SDL_SCANCODE_INSERT, DIK_INSERT },
    { SDL_SCANCODE_DELETE, DIK_DELETE },
    { SDL_SCANCODE_LGUI, DIK_LWIN },
    { SDL_SCANCODE_RGUI, DIK_RWIN },
    { SDL_SCANCODE_APPLICATION, DIK_APPS },
    { SDL_SCANCODE_POWER, DIK_POWER },
    { SDL_SCANCODE_SLEEP, DIK_SLEEP },
    { SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH },
    { SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES },
    { SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH },
    { SDL_SCANCODE_AC_STOP, DIK_WEBSTOP },
    { SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD },
    { SDL_SCANCODE_AC_BACK, DIK_WEBBACK },
    { SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER },
    { SDL_SCANCODE_MAIL, DIK_MAIL },
    { SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT },
};

// Rows are found by searching for dik, not by subscript, so gaps in the codes cost nothing. Order
// matters just where two rows share a virtual key: the reverse lookup in MapVirtualKeyA takes the
// first one, so the left shift row must stay above the right shift row and the backslash row above
// the yen row.
struct KeyInfo {
    BYTE dik;
    // These are string literals, so the pointer di_GetKeyName hands out stays valid for the whole
    // run and must not be freed. Names are not unique: "-" belongs to both DIK_MINUS and
    // DIK_SUBTRACT, so a name can't be turned back into one key.
    const char* name;   // what GetObjectInfo reports
    // Zero means no virtual key. The numeric pad digit rows don't hold the 0x60 to 0x69 codes that
    // CharOfVirtualKey turns into digits: DIK_NUMPAD7 has 0x24, which has no character there.
    BYTE vk;            // virtual key of the scan code (codes below 0x80 only)
};

// Indexed by key code. Printable codes below 0x80 are named by their character.
const KeyInfo kKeys[] = {
    { DIK_ESCAPE, "Esc", 0x1B },
    { DIK_1, "1", '1' },
    { DIK_2, "2", '2' },
    { DIK_3, "3", '3' },
    { DIK_4, "4", '4' },
    { DIK_5, "5", '5' },
    { DIK_6, "6", '6' },
    { DIK_7, "7", '7' },
    { DIK_8, "8", '8' },
    { DIK_9, "9", '9' },
    { DIK_0, "0", '0' },
    { DIK_MINUS, "-", 0xBD },
    { DIK_EQUALS, "=", 0xBB },
    { DIK_BACK, "Backspace", 0x08 },
    { DIK_TAB, "Tab", 0x09 },
    { DIK_Q, "Q", 'Q' },
    { DIK_W, "W", 'W' },
    { DIK_E, "E", 'E' },
    { DIK_R, "R", 'R' },
    { DIK_T, "T", 'T' },
    { DIK_Y, "Y", 'Y' },
    { DIK_U, "U", 'U' },
    { DIK_I, "I", 'I' },
    { DIK_O, "O", 'O' },
    { DIK_P, "P", 'P' },
    { DIK_LBRACKET, "[", 0xDB },
    { DIK_RBRACKET, "]", 0xDD },
    { DIK_RETURN, "Enter", 0x0D },
    { DIK_LCONTROL, "Ctrl", 0x11 },
    { DIK_A, "A", 'A' },
    { DIK_S, "S", 'S' },
    { DIK_D, "D", 'D' },
    { DIK_F, "F", 'F' },
    { DIK_G, "G", 'G' },
    { DIK_H, "H", 'H' },
    { DIK_J, "J", 'J' },
    { DIK_K, "K", 'K' },
    { DIK_L, "L", 'L' },
    { DIK_SEMICOLON, ";", 0xBA },
    { DIK_APOSTROPHE, "'", 0xDE },
    { DIK_GRAVE, "`", 0xC0 },
    { DIK_LSHIFT, "Shift", 0x10 },
    { DIK_BACKSLASH, "\\", 0xDC },
    { DIK_Z, "Z", 'Z' },
    { DIK_X, "X", 'X' },
    { DIK_C, "C", 'C' },
    { DIK_V, "V", 'V' },
    { DIK_B, "B", 'B' },
    { DIK_N, "N", 'N' },
    { DIK_M, "M", 'M' },
    { DIK_COMMA, ",", 0xBC },
    { DIK_PERIOD, ".", 0xBE },
    { DIK_SLASH, "/", 0xBF },
    { DIK_RSHIFT, "Right Shift", 0x10 },
    { DIK_MULTIPLY, "*", 0x6A },
    { DIK_LMENU, "Alt", 0x12 },
    { DIK_SPACE, "Space", 0x20 },
    { DIK_CAPITAL, "Caps Lock", 0x14 },
    { DIK_F1, "F1", 0x70 },
    { DIK_F2, "F2", 0x71 },
    { DIK_F3, "F3", 0x72 },
    { DIK_F4, "F4", 0x73 },
    { DIK_F5, "F5", 0x74 },
    { DIK_F6, "F6", 0x75 },
    { DIK_F7, "F7", 0x76 },
    { DIK_F8, "F8", 0x77 },
    { DIK_F9, "F9", 0x78 },
    { DIK_F10, "F10", 0x79 },
    { DIK_NUMLOCK, "Num Lock", 0x90 },
    { DIK_SCROLL, "Scroll Lock", 0x91 },
    { DIK_NUMPAD7, "Num 7", 0x24 },
    { DIK_NUMPAD8, "Num 8", 0x26 },
    { DIK_NUMPAD9, "Num 9", 0x21 },
    { DIK_SUBTRACT, "-", 0x6D },
    { DIK_NUMPAD4, "Num 4", 0x25 },
    { DIK_NUMPAD5, "Num 5", 0x0C },
    { DIK_NUMPAD6, "Num 6", 0x27 },
    { DIK_ADD, "+", 0x6B },
    { DIK_NUMPAD1, "Num 1", 0x23 },
    { DIK_NUMPAD2, "Num 2", 0x28 },
    { DIK_NUMPAD3, "Num 3", 0x22 },
    { DIK_NUMPAD0, "Num 0", 0x2D },
    { DIK_DECIMAL, "Num Del", 0x2E },
    { DIK_OEM_102, "\\", 0xE2 },
    { DIK_F11, "F11", 0x7A },
    { DIK_F12, "F12", 0x7B },
    { DIK_F13, "F13", 0x7C },
    { DIK_F14, "F14", 0x7D },
    { DIK_F15, "F15", 0x7E },
    { DIK_KANA, "Kana", 0x15 },
    { DIK_ABNT_C1, "Ro", 0xC1 },
    { DIK_CONVERT, "Convert", 0x1C },
    { DIK_NOCONVERT, "No Convert", 0x1D },
    { DIK_YEN, "Yen", 0xDC },
    { DIK_ABNT_C2, "Num .", 0xC2 },
    { DIK_NUMPADEQUALS, "Num =", 0 },
    { DIK_PREVTRACK, "Previous Track", 0 },
    { DIK_KANJI, "Kanji", 0 },
    { DIK_STOP, "Stop", 0 },
    { DIK_NEXTTRACK, "Next Track", 0 },
    { DIK_NUMPADENTER, "Num Enter", 0 },
    { DIK_RCONTROL, "Right Ctrl", 0 },
    { DIK_MUTE, "Mute", 0 },
    { DIK_CALCULATOR, "Calculator", 0 },
    { DIK_PLAYPAUSE, "Play/Pause", 0 },
    { DIK_MEDIASTOP, "Media Stop", 0 },
    { DIK_VOLUMEDOWN, "Volume Down", 0 },
    { DIK_VOLUMEUP, "Volume Up", 0 },
    { DIK_WEBHOME, "Web Home", 0 },
    { DIK_NUMPADCOMMA, "Num ,", 0 },
    { DIK_DIVIDE, "Num /", 0 },
    { DIK_SYSRQ, "Prnt Scrn", 0 },
    { DIK_RMENU, "Right Alt", 0 },
    { DIK_PAUSE, "Pause", 0 },
    { DIK_HOME, "Home", 0 },
    { DIK_UP, "Up", 0 },
    { DIK_PRIOR, "Page Up", 0 },
    { DIK_LEFT, "Left", 0 },
    { DIK_RIGHT, "Right", 0 },
    { DIK_END, "End", 0 },
    { DIK_DOWN, "Down", 0 },
    { DIK_NEXT, "Page Down", 0 },
    { DIK_INSERT, "Insert", 0 },
    { DIK_DELETE, "Delete", 0 },
    { DIK_LWIN, "Left Windows", 0 },
    { DIK_RWIN, "Right Windows", 0 },
    { DIK_APPS, "Application", 0 },
    { DIK_POWER, "Power", 0 },
    { DIK_SLEEP, "Sleep", 0 },
    { DIK_WAKE, "Wake", 0 },
    { DIK_WEBSEARCH, "Web Search", 0 },
    { DIK_WEBFAVORITES, "Web Favorites", 0 },
    { DIK_WEBREFRESH, "Web Refresh", 0 },
    { DIK_WEBSTOP, "Web Stop", 0 },
    { DIK_WEBFORWARD, "Web Forward", 0 },
    { DIK_WEBBACK, "Web Back", 0 },
    { DIK_MYCOMPUTER, "My Computer", 0 },
    { DIK_MAIL, "Mail", 0 },
    { DIK_MEDIASELECT, "Media Select", 0 },
};

// Returns a pointer into the static table, or null for a code without a row, so callers must test
// the result before reading a name or virtual key.
const KeyInfo* FindKey(int dik)
{
    for (const KeyInfo& k : kKeys)
        if (k.dik == dik) return &k;
    return nullptr;
}

// The unshifted character of a virtual key on a US layout; 0 for none.
UINT CharOfVirtualKey(UINT vk)
{
    // Digits and letters have virtual keys equal to their ASCII codes. Letters come back in upper
    // case: 0x41 gives 'A'. A lower-case code is not a letter here: 0x61 fails this test and the
    // next one turns it into '1'.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
    // Numeric pad digits are consecutive, so the offset gives the character: 0x65 becomes '0' + 5,
    // which is '5'.
    if (vk >= 0x60 && vk <= 0x69) return '0' + (vk - 0x60);
    switch (vk) {
    // Backspace, Tab, Enter and Esc produce control characters with the same number as their
    // virtual key.
    case 0x08: return 0x08;
    case 0x09: return 0x09;
    case 0x0D: return 0x0D;
    case 0x1B: return 0x1B;
    case 0x20: return ' ';
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    // No kKeys row holds 0x6E or 0x6F, so a scan code never leads to these two; they serve callers
    // that bring the virtual key themselves.
    case 0x6E: return '.';
    case 0x6F: return '/';
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    // The same character as 0x6D above, so the result alone can't tell the main minus key from the
    // one on the numeric pad.
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    // The key of DIK_OEM_102 gives the same backslash as 0xDC.
    case 0xE2: return '\\';
    // Function, shift, lock and cursor keys end here: 0x70 for F1 yields 0, which callers must
    // read as no character.
    default: return 0;
    }
}

}   // namespace

// Several scancodes may share one code: both SDL_SCANCODE_BACKSLASH and SDL_SCANCODE_NONUSHASH
// give DIK_BACKSLASH. A scancode without a row gives 0, so callers should test for 0 before using
// the result as a key index.
int di_DikFromScancode(int sdlScancode)
{
    for (const ScanPair& p : kScanPairs)
        if (p.scancode == sdlScancode) return p.dik;
    return 0;
}

// Not an exact inverse of di_DikFromScancode. SDL_SCANCODE_SYSREQ maps to DIK_SYSRQ, but DIK_SYSRQ
// maps back to SDL_SCANCODE_PRINTSCREEN because that row comes first. DIK_ABNT_C2 and DIK_WAKE
// have names but no scancode row, so they end in SDL_SCANCODE_UNKNOWN.
int di_ScancodeFromDik(int dik)
{
    for (const ScanPair& p : kScanPairs)
        if (p.dik == dik) return p.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

// Depends on kKeys alone, so a key that SDL scancodes can't reach still has a name, such as "Wake"
// for DIK_WAKE. An unknown code gives null, which callers must handle before they copy or print
// the text.
const char* di_GetKeyName(int dik)
{
    const KeyInfo* k = FindKey(dik);
    return k ? k->name : nullptr;
}

// Callers usually chain two calls: scan code to virtual key, then virtual key to character.
// DIK_MINUS gives 0xBD, and 0xBD gives '-'. Zero means no translation at either step, and a 0
// passed on to the second call gives 0 again.
UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    switch (mapType) {
    case MAPVK_VSC_TO_VK:
        // Scan codes of extended keys (0x80 and above) have no plain virtual key.
        if (code >= 0x80) return 0;
        // The range test above keeps the cast to int exact. A code below 0x80 that has no row
        // falls through to 0, the same answer as for an extended key.
        if (const KeyInfo* k = FindKey(int(code))) return k->vk;
        return 0;
    case MAPVK_VK_TO_CHAR: return CharOfVirtualKey(code);
    case MAPVK_VK_TO_VSC:
        // The test for a nonzero vk keeps code 0 from matching a row that has no virtual key. The
        // first match wins, so a round trip may change the key: DIK_RSHIFT gives 0x10, and 0x10
        // gives back DIK_LSHIFT. Likewise 0xDC gives DIK_BACKSLASH, not DIK_YEN.
        for (const KeyInfo& k : kKeys)
            if (k.dik < 0x80 && k.vk != 0 && k.vk == code) return k.dik;
        return 0;
    // Other map types are not supported and look the same to the caller as a key without a
    // translation.
    default: return 0;
    }
}
