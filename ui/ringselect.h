// ui/ringselect.h — choosing a quick-slot ring entry in the menu, and its pixel dust.
#pragma once

struct GameObject;

void inv_StartPixelDust();
void inv_PixelDustBehaviour(GameObject* obj);
