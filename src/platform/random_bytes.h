// Random bytes from the operating system (identifiers that must differ from
// run to run; never the engine's repeatable random table).
#pragma once
#include <array>
#include <cstdint>

namespace kel::platform {

std::array<uint8_t, 16> RandomIdentifier();

}  // namespace kel::platform
