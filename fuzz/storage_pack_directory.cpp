// A pack file of arbitrary bytes: its directory is read and every member is
// read, with and without checksum verification.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/disk_file_system.h"
#include "storage/file_pack.h"
#include "storage/storage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id in the name keeps fuzzers running side by side from overwriting each other's
  // pack; one process reuses its file for each input.
  static const std::string path = "/tmp/kel-fuzz-pack-" + std::to_string(::getpid()) + ".pack";
  {
    // The inner scope closes the stream, so the bytes are flushed to disk before the pack opens
    // the path.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    kel::platform::DiskFileSystem disk;
    kel::TFilePack pack(disk, path, true);
    for (bool verify : {false, true}) {
      pack.Verify = verify;
      pack.OnChecksumError = [](const std::string&) {};
      for (size_t i = 0; i < pack.Count() && i < 64; ++i) {
        // Caught per member, so a StorageError from one does not keep the later ones from being
        // read.
        try {
          pack.ReadByIndex(static_cast<int>(i));
          pack.Exists(pack.Name(i));
        } catch (const kel::StorageError&) {
        }
      }
    }
  } catch (const kel::StorageError&) {
  }
  return 0;
}
