// tests/support/packet_decoder.h — reads a frame's packets from the raw bytes of the render arena,
// with its own table of packet offsets, so layout mistakes in the drawers show.
#pragma once

#include <string>
#include <vector>

#include "foundation/types.h"

// One line per packet, walking from the head of bucket 1023 of the first table to bucket 0:
// "<bucket> <NAME> code=0xCC flags=0xFF alpha=A rgb=R,G,B <fields>". Fields: xy=(x,y), uv=(u,v),
// clut=N, rgb1=R,G,B ..., page=T/B (texture index / blend mode), wh=WxH, area=x,y,w,h,w,h; own
// depths z=... only with flag 0x04, alpha words va=... only with flag 0x10. An unknown code prints
// "?", a broken link "BAD LINK" and ends the walk.
std::vector<std::string> pkd_DecodeBuckets();
// The same for a chain that starts at the element at arena offset `link`.
std::vector<std::string> pkd_DecodeChain(u32 link);
// The fixed size of a packet code (0 for an unknown one).
int pkd_PacketSize(u8 code);
