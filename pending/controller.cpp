// Placeholders of the controller module (not built yet): each does the least a caller needs.
#include "hero/controller.h"

#include "hero/hero.h"
#include "world/camera.h"

i32 gHeroAttackCharge;
u32 gHeroInvulnerable;
HeroControl gHeroControl;
u32 gHeroSpeedBoots;
u32 gHeroClawHold;

// The play frame still needs its camera placed before anything is drawn: the cut-scene camera
// while a cut-scene runs, otherwise the view along the hero camera's heading.
void hero_Update()
{
    if (gCutSceneKind != cam_CUT_NONE) {
        cam_Update();
        return;
    }
    cam_SetYaw(gHeroCameraHeading);
    cam_SetupView();
}
void hero_ApplyStep() {}
void hero_Teleport(const i32[3]) {}
void hero_SetRiding(int) {}
void hero_StartDeath() {}
