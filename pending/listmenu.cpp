// Placeholders of the listmenu module (not built yet): each does the least a caller needs.
#include "ui/listmenu.h"

void menu_SetCallbacks(MenuTextCallback, MenuActionCallback) {}
void menu_Open(MenuItem*, const char*, int, int, int, int, int, int, u32, int) {}
void menu_Select(int) {}
void menu_SetVisible(int) {}
void menu_Update() {}
void menu_DrawItem(int, int, int, int, int, int) {}
void menu_LoadSprites() {}
