// Placeholders of the key-configuration screen (not built yet).
#include "ui/keyconfig.h"

void kfg_Init() {}
void kfg_ApplyBindings() {}
void kfg_Update() {}
void kfg_SetBindingName(InputBinding*) {}
void kfg_BuildKeyIcons(Sprite* out[KEY_ICONS])
{
    for (int i = 0; i < KEY_ICONS; i++) out[i] = nullptr;
}
void kfg_DrawCheckbox(int, int, int, int) {}
