// setup/resources.cpp — what the set-up program carries as resources: its strings, the bitmap IDs
// in the order of gSkinBitmaps and the skin buttons as the dialog starts.
#include "setup/hwsetup.h"

const W32StringResource gSetupStrings[] = {
    { 110, "Hardware accelerated.\nFor slow and fast computers alike." },
    { 111, "Software 3D sound.\nRecommended for fast computers only." },
    { 112, "Software 2D sound.\nFor slow and fast computers alike." },
    { 113, "Unknown sound card.\nNo information available." },
};
const int gSetupStringCount = int(sizeof gSetupStrings / sizeof gSetupStrings[0]);

const WORD gSkinBitmapIds[SKIN_BITMAPS] = {
    141, 142, 130, 146, 132, 131, 134, 133, 136, 135, 150, 156, 149, 137, 138, 153, 151,
    152, 139, 140, 144, 143, 157, 159, 158, 129, 148, 155, 154, 147, 145, 162, 163,
};

// Images by resource ID (normal, selected, pressed or disabled); gSkinButtons holds indices.
struct SkinButtonStart {
    i16 x, y, width, height;
    WORD normal, selected, third;
    u16 flags;
};

static const SkinButtonStart kSkinButtonStart[SKIN_BUTTONS] = {
    { 115, 124, 50, 41, 130, 146, 130, sbf_PUSH },                   // display device: back
    { 493, 124, 50, 41, 132, 131, 132, sbf_PUSH },                   // display device: forward
    { 155, 182, 157, 17, 150, 156, 149, sbf_RADIO },                 // 16-bit colour
    { 171, 182, 157, 17, 137, 137, 138, 0 },                         // its label
    { 328, 182, 157, 17, 153, 151, 152, sbf_RADIO },                 // 32-bit colour
    { 344, 182, 157, 17, 139, 139, 140, 0 },                         // its label
    { 115, 262, 50, 41, 134, 133, 134, sbf_PUSH },                   // sound provider: back
    { 493, 262, 50, 41, 136, 135, 136, sbf_PUSH },                   // sound provider: forward
    { 151, 321, 360, 28, 144, 143, 157, sbf_CHECK },                 // EAX switch
    { 180, 321, 364, 28, 159, 159, 158, 0 },                         // its label
    { 119, 418, 100, 18, 129, 148, 129, sbf_PUSH },                  // start the game
    { 275, 418, 100, 18, 155, 154, 155, sbf_PUSH },                  // save
    { 439, 418, 100, 18, 147, 145, 147, sbf_PUSH },                  // cancel
    { 275, 398, 100, 18, 162, 163, 162, sbf_PUSH },                  // defaults
    { 165, 134, 327, 21, 142, 142, 142, sbf_TEXT | sbf_DISABLED },   // device description
    { 165, 272, 327, 21, 142, 142, 142, sbf_TEXT | sbf_DISABLED },   // provider name
    { 140, 350, 360, 48, 142, 142, 142, sbf_TEXT | sbf_DISABLED },   // provider class text
};

static i16 IndexOf(WORD id)
{
    for (int i = 0; i < SKIN_BITMAPS; i++)
        if (gSkinBitmapIds[i] == id) return i16(i);
    return SKIN_BACKGROUND;
}

SkinButton gSkinButtons[SKIN_BUTTONS + 1];

void hws_ResetSkinButtons()
{
    for (int i = 0; i < SKIN_BUTTONS; i++) {
        const SkinButtonStart& s = kSkinButtonStart[i];
        gSkinButtons[i] = SkinButton{
            s.x, s.y, s.width, s.height, IndexOf(s.normal), IndexOf(s.selected), IndexOf(s.third), s.flags
        };
    }
    gSkinButtons[SKIN_BUTTONS] = SkinButton{};
}
