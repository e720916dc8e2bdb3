// Placeholders of the steamtown module (not built yet): each does the least a caller needs.
#include "regions/steamtown/steamtown.h"

void stm_Update() {}
void stm_GetStateBlock(void**, u32*) {}
void stm_HandleWalkIn(const char*) {}
void stm_HandleAction(const char*) {}
void stm_HandleTalk(const char*) {}
void stm_EnterMap() {}
void stm_ResetState() {}
void stm_InitPlasma(GameObject*) {}
