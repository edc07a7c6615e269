/*
 * Turns a SystemDataImage into the bytes of the sealed system data file and back. Encoding packs
 * and scrambles the variable table, appends it and the two logs to one payload as length-prefixed
 * blocks, then seals the whole. Decoding goes the other way: the seal first, then the blocks, and
 * last the unscrambling and unpacking of the variables. The blocks carry no tag, so both
 * directions must keep the same block order.
 */
#include "storage/system_data_file.h"

#include <cstring>
#include <optional>
#include <string>

#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/scramble.h"
#include "storage/seal.h"

namespace kel {

namespace {

void PutBlock(MemoryStream& out, const std::vector<uint8_t>& block) {
  out.WriteLE(static_cast<uint32_t>(block.size()));
  out.Write(block.data(), block.size());
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// details.
bool Fail(SaveDataError* error, std::string what, size_t offset, bool seal = false) {
  if (error) *error = {std::move(what), offset, seal};
  return false;
}

// One length-prefixed block at pos of the payload.
bool TakeBlock(std::span<const uint8_t> p, size_t& pos, std::vector<uint8_t>& block,
               const char* name, SaveDataError* error) {
  if (p.size() - pos < 4) return Fail(error, std::string("cut short before the ") + name, pos);
  uint32_t n = 0;
  std::memcpy(&n, p.data() + pos, 4);
  // n is compared with what is left, not added to pos, so a huge length cannot wrap. With 10 bytes
  // and pos 0, n may be at most 6.
  if (n > p.size() - pos - 4)
    return Fail(error,
                std::string(name) + " length " + std::to_string(n) + " runs past the payload (" +
                    std::to_string(p.size() - pos - 4) + " bytes left)",
                pos);
  block.assign(p.begin() + static_cast<std::ptrdiff_t>(pos + 4),
               p.begin() + static_cast<std::ptrdiff_t>(pos + 4 + n));
  pos += 4 + n;
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeSystemData(const SystemDataImage& image, uint32_t codeKey) {
  MemoryStream payload;
  std::vector<uint8_t> vars = std::move(BlockPack(std::span(image.variables)).Buffer());
  ScrambleBlock(vars.data(), vars.size(), false, codeKey);
  PutBlock(payload, vars);
  PutBlock(payload, image.viewLog);
  PutBlock(payload, image.readLog);
  MemoryStream out;
  SealStream(payload, out);
  return std::move(out.Buffer());
}

bool DecodeSystemData(std::span<const uint8_t> bytes, uint32_t codeKey, SystemDataImage& image,
                      SaveDataError* error) {
  // Clears what an earlier decode left, so a failure cannot leave old blocks behind.
  image = {};
  MemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  std::optional<MemoryStream> sealed = UnsealStream(in);
  if (!sealed) {
    // The magic is read again only to choose the message: damage if it is there, another kind of
    // file if not.
    uint32_t magic = 0;
    if (bytes.size() >= 4) std::memcpy(&magic, bytes.data(), 4);
    return Fail(error,
                magic == codec::kSealMagic
                    ? "seal damaged: the length runs past the file or the checksum differs"
                    : "not a sealed file (seal magic missing)",
                0, true);
  }
  const std::span<const uint8_t> p = sealed->Bytes();
  size_t pos = 0;
  std::vector<uint8_t> vars;
  image.variablesAt = pos;
  if (!TakeBlock(p, pos, vars, "system variable block", error)) return false;
  image.storedVariablesSize = vars.size();
  image.viewLogAt = pos;
  if (!TakeBlock(p, pos, image.viewLog, "files-seen log", error)) return false;
  image.readLogAt = pos;
  if (!TakeBlock(p, pos, image.readLog, "lines-read log", error)) return false;
  // Scrambling came after packing, so it is undone first.
  ScrambleBlock(vars.data(), vars.size(), true, codeKey);
  std::optional<MemoryStream> plain = BlockUnpack(std::span<const uint8_t>(vars));
  if (!plain)
    return Fail(error, "system variable block does not unpack (damaged or wrong key)",
                image.variablesAt);
  image.variables = std::move(plain->Buffer());
  return true;
}

}  // namespace kel
