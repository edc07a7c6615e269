/*
 * Hands out change stamps and keeps the interlace state; a stamp is the counter's value before it
 * advances, so the first one is 0.
 */
#include "graphics/draw_state.h"

namespace kel {
namespace {
uint32_t g_stamp = 0;
bool g_interlace = false;
int g_parity = 0;
}  // namespace

uint32_t TakeChangeStamp() {
  uint32_t s = g_stamp;
  g_stamp = (g_stamp + 1) & 0xFFFFFF;
  return s;
}

void SetInterlace(bool on) { g_interlace = on; }
bool Interlace() { return g_interlace; }
int InterlaceParity() { return g_parity; }
void SetInterlaceParity(int parity) { g_parity = parity & 1; }
void ToggleInterlaceParity() { g_parity = (~g_parity) & 1; }

}  // namespace kel
