// The system data file "SystemData.dat": what belongs to the player rather
// than to one game, in the sealed form of three length-prefixed blocks: the
// system variable table (packed, then scrambled with the game's key), the
// hash-table image of the files seen, and that of the lines read (each image
// carries its own packing and scrambling).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "storage/save_data.h"

namespace kel {

inline constexpr std::string_view kSystemDataFile = "SystemData.dat";
inline constexpr std::string_view kSystemDataBackup = "SystemData.dat.bak";

struct SystemDataImage {
  std::vector<uint8_t> variables;  // the system variable table's saved form, plain
  std::vector<uint8_t> viewLog;    // hash-table image: files seen
  std::vector<uint8_t> readLog;    // hash-table image: lines read
  // Where each block's length stands in the payload (after a decode).
  size_t variablesAt = 0, viewLogAt = 0, readLogAt = 0;
  // The variable block's length as stored (packed and scrambled).
  size_t storedVariablesSize = 0;
};

// The sealed file.
std::vector<uint8_t> EncodeSystemData(const SystemDataImage& image, uint32_t codeKey);

// Checks the seal and every block length against the bytes present, restores
// and unpacks the variable block. False with error (what, payload offset) on
// any damage; image is then incomplete.
bool DecodeSystemData(std::span<const uint8_t> bytes, uint32_t codeKey, SystemDataImage& image,
                      SaveDataError* error = nullptr);

}  // namespace kel
