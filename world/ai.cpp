// world/ai.cpp — creature AI and navigation: headings between points.
#include "world/ai.h"

#include "foundation/maths.h"

int ai_GetHeading(const i32 from[3], const i32 to[3])
{
    return (mth_Atan2((i32)((i64)to[2] - from[2]), (i32)((i64)to[0] - from[0])) + 1024) & 4095;
}
