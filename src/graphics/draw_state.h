// Process-wide drawing state shared by every surface: the change-stamp counter
// and the half-row (interlace) drawing mode.
#pragma once
#include <cstdint>

namespace kel {

// Returns the next 24-bit change stamp (the counter wraps at 0x1000000).
uint32_t TakeChangeStamp();

// While set, every drawing operation writes only destination rows whose index
// parity equals the interlace parity.
void SetInterlace(bool on);
bool Interlace();
int InterlaceParity();
void SetInterlaceParity(int parity);
// Called once per engine tick.
void ToggleInterlaceParity();

// True when destination row y is written under the current interlace state.
inline bool RowWritten(int y, bool interlace, int parity) { return !interlace || (y & 1) == parity; }

}  // namespace kel
