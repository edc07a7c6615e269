// The error raised inside storage/ for unreadable or inconsistent stored data.
// Its text is CP932 bytes (the engine's own messages), caught at the command
// boundary and logged with that command's message.
#pragma once
#include <stdexcept>
#include <string>

namespace kel {

class StorageError : public std::runtime_error {
 public:
  explicit StorageError(const std::string& cp932Message) : std::runtime_error(cp932Message) {}
};

}  // namespace kel
