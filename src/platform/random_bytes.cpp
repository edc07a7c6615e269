#include "platform/random_bytes.h"

#include <sys/random.h>

#include <chrono>
#include <cstring>

namespace kel::platform {

std::array<uint8_t, 16> RandomIdentifier() {
  std::array<uint8_t, 16> id{};
  size_t got = 0;
  while (got < id.size()) {
    const ssize_t n = getrandom(id.data() + got, id.size() - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < id.size()) {
    // No entropy source answered: the time and a count still differ per call.
    static uint64_t count = 0;
    const uint64_t t = static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t c = ++count;
    std::memcpy(id.data(), &t, sizeof t);
    std::memcpy(id.data() + 8, &c, sizeof c);
  }
  return id;
}

}  // namespace kel::platform
