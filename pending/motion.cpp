// Placeholders of the object motion (not built yet): objects keep their place.
#include "world/motion.h"

void obj_MotionStep(GameObject*) {}
void obj_GroundStep(GameObject*) {}
