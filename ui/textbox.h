// ui/textbox.h — text boxes: styles, the four slots, opening, follow-ups, frames.
#pragma once

#include "foundation/types.h"

struct Font;
struct Sprite;
struct Prim;

constexpr int TEXT_BOX_SLOTS = 4;
constexpr u8 TEXT_BOX_OPEN = 255;   // the result byte while a box is open
constexpr int FRAME_PIECES = 12;
constexpr int FOLLOW_UP_KEY = 64;    // characters of a follow-up key
constexpr int BOX_KEY = 31;          // characters of a speaker, portrait or item key
constexpr int BOX_TEXT_MAX = 2046;   // characters laid out: 16 x (count + 1) fits the typing position
constexpr int QUICK_MESSAGES = 4;
constexpr int INLINE_KEY_ICONS = 10;

// TextBox flags.
constexpr u16 tbf_INUSE = 0x1;
constexpr u16 tbf_ONELINE = 0x2;
constexpr u16 tbf_WORDSTART = 0x4;
constexpr u16 tbf_ENDED = 0x8;
constexpr u16 tbf_PAGESTOP = 0x10;
constexpr u16 tbf_PAGEWAIT = 0x20;
constexpr u16 tbf_ASKING = 0x40;
constexpr u16 tbf_HASCHOICE = 0x80;
constexpr u16 tbf_CHOICEBOX = 0x100;
constexpr u16 tbf_FAST = 0x200;
constexpr u16 tbf_PORTRAIT = 0x800;
constexpr u16 tbf_BLOCKING = 0x1000;
constexpr u16 tbf_CLOSING = 0x2000;
constexpr u16 tbf_NOSLIDE = 0x4000;
constexpr u16 tbf_OWNERCLOSES = 0x8000;

struct TextBoxStyle {
    const char* name;
    i16 x, y;   // per mille of the screen width and height
    i8 columns;
    u8 lines;      // 0: a one-line label box
    u8 frameSet;   // 0 "DIALOG%02d", 1 "T_DIALOG%02d"
    const char* font;
    u16 flags;
};

// The twelve pieces of a frame: corners, edges (three in turn on top and bottom).
struct FrameSet {
    Sprite* pieces[FRAME_PIECES];
};

struct TextBox {
    const char16_t* text;   // after its leading markup; null: nothing to lay out
    Font* font;
    u8* result;
    TextBox* parent;   // the conversation box owning this name or choice box
    TextBox* nameBox;
    TextBox* choiceBox;
    u16 flags;
    i16 y;       // resting top edge
    i16 slide;   // 0..1024
    i16 x;
    i16 drawY;
    i8 columns;
    u8 lines;
    i8 visibleLines;
    u8 slot;
    i16 pageStart;   // in 1/16 character
    i16 typedEnd;    // in 1/16 character
    u16 textEnd;
    i16 typingSpeed;
    i16 glow;
    i16 penX, penY;
    i16 pageRequests;
    u16 prevChar;
    u8 topMargin;
    u8 frameSet;
    i16 leftMargin;
    i16 innerWidth;
    i16 height;
    i16 choiceMarkerX[2];
    i8 choiceMarkerCount;
    u8 colour;                             // 0..2
    char16_t keyText[FOLLOW_UP_KEY + 1];   // a missing text's key, shown in its place
};

struct QuickMessage {
    const char16_t* text;
    Sprite* icon;
    i16 time;
};

// Everything the box modules share.
struct DlgState {
    TextBox boxes[TEXT_BOX_SLOTS];
    int openCount;
    int freeCount;
    int blockingCount;
    int choice;   // 0 first answer, 1 second
    i32 arrowPhase;
    TextBox* speakerBox;
    Sprite* portrait;
    char followUp[2][FOLLOW_UP_KEY + 1];
    FrameSet frames[2];
    Sprite* arrowContinue;
    Sprite* arrowEnd;
    Sprite* arrowPointer;
    Sprite* keyIcons[INLINE_KEY_ICONS];
    Font* defaultFont;
    QuickMessage messages[QUICK_MESSAGES];
    int messageRead, messageWrite, messageCount;
};

extern const TextBoxStyle gTextBoxStyles[];
extern DlgState gDlg;
// Colour index to red, green, blue.
extern const u8 gTextColours[3][3];

void dlg_Init();
TextBox* dlg_OpenBox(const char* style, const char* textKey, u8* result);
void dlg_SetBoxText(TextBox* box, const char* textKey);
void dlg_CloseBox(TextBox* box);
TextBox* dlg_StartFollowUp(u8* result, char* keyOut);
u32 dlg_DrawFrame(FrameSet* frames, int x, int y, int columns, int lines, int bucket);
Prim* dlg_DrawSprite(Sprite* sprite, int x, int y, int bucket);

// Shared by the box modules: freeing a slot (counts and the speaker), a sprite packet in grey 128
// cut to `height` rows, a draw-mode packet, and the texture page of a sprite.
void dlg_FreeSlot(TextBox* box);
Prim* dlg_PushSprite(const Sprite* s, int x, int y, int height, u8 code, int bucket);
void dlg_PushDrawMode(u16 page, int bucket);
int dlg_SpritePage(const Sprite* s);
