/*
 * Reads game files from a folder, a pack, memory or a prioritised set of such sources through one
 * interface. Open gives a stream, nothing with an empty error, or nothing with a reason. The set
 * asks its members through Exists and forwards Open to the first that holds the name.
 */
#include "storage/archive.h"

#include <algorithm>

#include "storage/file_pack.h"
#include "storage/game_files.h"
#include "storage/storage_messages.h"
#include "text/cp932.h"

namespace kel {

namespace {

GameFileRead TooLarge(std::string_view name) {
  return GameFileRead::Failed(storage_text::FileTooLarge() + std::string(name));
}

}  // namespace

bool LooseFolderArchive::Exists(std::string_view name) {
  // The name is checked first, so one that IsSafeRelativeName refuses never reaches the file
  // system.
  return IsSafeRelativeName(name) && fs_.FindFile(root_, name).has_value();
}

GameFileRead LooseFolderArchive::Open(std::string_view name, uint64_t maxBytes) {
  if (!IsSafeRelativeName(name)) return {};
  auto path = fs_.FindFile(root_, name);
  if (!path) return {};
  // The size is looked at before anything is read: a huge (or sparse) file
  // costs nothing.
  auto file = fs_.OpenForReading(*path);
  if (!file) return {};
  if (file->Size() > maxBytes) return TooLarge(name);
  std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
  if (!file->ReadAt(0, bytes.data(), bytes.size())) return {};
  return {MemoryStream(std::move(bytes)), {}};
}

PackArchive::PackArchive(std::unique_ptr<THashFilePack> pack) : pack_(std::move(pack)) {}
PackArchive::~PackArchive() = default;

bool PackArchive::Exists(std::string_view name) { return pack_->Exists(name); }

GameFileRead PackArchive::Open(std::string_view name, uint64_t maxBytes) {
  // Neither the stored bytes nor the unpacked ones may pass the bound (a
  // packed member unpacks to at most 64 MiB).
  const PackRecord* record = pack_->RecordOf(name);
  // A negative length counts as 0; cast directly, -1 would become the largest uint64_t and the
  // member would be refused as too large.
  if (record && static_cast<uint64_t>(std::max(record->length, 0)) > maxBytes) return TooLarge(name);
  try {
    std::optional<MemoryStream> bytes = pack_->Read(name);
    if (bytes && bytes->Size() > maxBytes) return TooLarge(name);
    return {std::move(bytes), {}};
  } catch (const std::exception& e) {
    // Exceptions from the pack end here and become the error text, so callers have one kind of
    // failure to handle.
    return GameFileRead::Failed(e.what());
  }
}

void PackArchive::SetVerify(bool on) {
  if (pack_->Pack()) pack_->Pack()->Verify = on;
}

GameFileRead PrioritySetArchive::Open(std::string_view name, uint64_t maxBytes) {
  // The choice is final: when the chosen archive fails to open the file, lower priorities are not
  // tried.
  Archive* a = Find(name);
  return a ? a->Open(name, maxBytes) : GameFileRead{};
}

void PrioritySetArchive::SetVerify(bool on) {
  for (Member& m : members_) m.archive->SetVerify(on);
}

void PrioritySetArchive::Put(int priority, std::unique_ptr<Archive> archive) {
  // Finds the first member not above the new priority, which keeps the list descending. With 30
  // and 10 present, putting 20 stops at 10 and inserts before it; putting 10 erases the old member
  // and inserts in its place.
  auto it = std::find_if(members_.begin(), members_.end(),
                         [&](const Member& m) { return m.priority <= priority; });
  if (it != members_.end() && it->priority == priority) it = members_.erase(it);
  if (archive) members_.insert(it, Member{priority, std::move(archive)});
}

Archive* PrioritySetArchive::Find(std::string_view name) {
  for (Member& m : members_)
    if (m.archive->Exists(name)) return m.archive.get();
  return nullptr;
}

std::optional<std::string> PrioritySetArchive::Locate(std::string_view name,
                                                      std::span<const std::string_view> prefixes) {
  std::string candidate;
  // Archive order outranks prefix order: a higher archive holding the second prefix wins over a
  // lower one holding the first.
  for (Member& m : members_)
    for (std::string_view prefix : prefixes) {
      candidate.assign(prefix);
      candidate += name;
      if (m.archive->Exists(candidate)) return candidate;
    }
  return std::nullopt;
}

std::string MemoryArchive::Key(std::string_view name) {
  // Adding, removing and looking up all go through this key, which is what makes names match
  // regardless of ASCII case.
  return text::LowerAscii(NormalizeGamePath(name));
}

void MemoryArchive::Add(std::string_view name, std::string_view bytes) {
  files_[Key(name)] = File{std::string(bytes), {}};
}

// The error must not be empty: Open recognises a damaged file by it and would otherwise give an
// empty stream.
void MemoryArchive::AddDamaged(std::string_view name, std::string_view error) {
  files_[Key(name)] = File{{}, std::string(error)};
}

void MemoryArchive::Remove(std::string_view name) { files_.erase(Key(name)); }

bool MemoryArchive::Exists(std::string_view name) { return files_.count(Key(name)) > 0; }

GameFileRead MemoryArchive::Open(std::string_view name, uint64_t maxBytes) {
  auto it = files_.find(Key(name));
  if (it == files_.end()) return {};
  if (!it->second.error.empty()) return GameFileRead::Failed(it->second.error);
  if (it->second.bytes.size() > maxBytes) return TooLarge(name);
  return {MemoryStream(std::string_view(it->second.bytes)), {}};
}

}  // namespace kel
