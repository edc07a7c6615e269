/*
 * Packs a folder, and unpacks, lists or checks an existing pack. Packing collects a sorted file
 * list, streams it through PackWriter into one atomic write, and deals with the index beside the
 * pack only after the commit. The other commands open the pack through OpenPack and address
 * members by their number in directory order, which names, records, unpack targets and index
 * entries share. Verifying applies the same UnpackTargets rules as unpacking, so it reports in
 * advance what unpacking would refuse.
 */
#include "tools/pack_tools.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk_file_system.h"
#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/file_pack.h"
#include "storage/hash_table.h"
#include "storage/pack_writer.h"
#include "storage/scramble.h"
#include "storage/storage_error.h"
#include "text/cp932.h"
#include "tools/member_names.h"

namespace kel::tools {

namespace fs = std::filesystem;

namespace {

// Packs this large report their progress.
constexpr uint64_t kProgressBytes = 16u << 20;

// One file to be packed. The size is taken during the scan and feeds only the progress figures;
// the content is read later, when the member is added.
struct SourceFile {
  std::string member;
  fs::path path;
  uint64_t size;
};

// Compares the files themselves and not the spelling, so ./a.pack and a.pack match. A path that
// does not exist matches nothing, as with an output not written yet.
bool SamePath(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// Returns the regular files under src in byte order of their member names, or none with the reason
// on err. A folder without files gives an empty list, not none.
std::optional<std::vector<SourceFile>> Collect(const fs::path& src, const fs::path& out,
                                               const fs::path& hash, std::ostream& err) {
  std::vector<SourceFile> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(src, fs::directory_options::none, ec), end;
  if (ec) {
    err << "kel pack: cannot read " << src.string() << ": " << ec.message() << "\n";
    return std::nullopt;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      err << "kel pack: cannot read " << it->path().string() << ": " << ec.message() << "\n";
      return std::nullopt;
    }
    // is_regular_file follows a link to its target, so links need their own test to be left out.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    // An earlier run may have left its pack or index inside src; without this test the new pack
    // would take them in as members.
    if (SamePath(it->path(), out) || SamePath(it->path(), hash)) continue;
    fs::path rel = fs::relative(it->path(), src, ec);
    auto member = MemberNameOf(rel);
    if (!member) {
      err << "kel pack: " << rel.string() << ": the name has characters Shift-JIS lacks\n";
      return std::nullopt;
    }
    files.push_back({*member, it->path(), static_cast<uint64_t>(it->file_size(ec))});
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.member < b.member; });
  // Sorting has put equal names side by side, so comparing neighbours finds every clash. Files
  // differing only in ASCII case clash too: Face.png and face.png both become face.png.
  for (size_t i = 1; i < files.size(); ++i)
    if (files[i].member == files[i - 1].member) {
      err << "kel pack: " << files[i - 1].path.string() << " and " << files[i].path.string()
          << " give the same member name " << Printable(files[i].member) << "\n";
      return std::nullopt;
    }
  return files;
}

// Takes its argument by value because replace_extension changes it in place: data0.pack gives
// data0.hash.
fs::path HashPathOf(fs::path pack) { return pack.replace_extension(".hash"); }

}  // namespace

int RunPack(const fs::path& src, const fs::path& out, PackFlags flags, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) {
    err << "kel pack: " << src.string() << " is not a folder\n";
    return 2;
  }
  const fs::path hashFile = HashPathOf(out);
  auto files = Collect(src, out, hashFile, err);
  if (!files) return 2;
  // The index stores a member's number in 16 bits, so 65536 members fill the numbers 0 to 65535. A
  // pack without an index is not held to this limit.
  if (flags.hash && files->size() > 65536) {
    err << "kel pack: an index numbers at most 65536 members; this pack has " << files->size()
        << "\n";
    return 2;
  }
  uint64_t total = 0;
  for (const auto& f : *files) total += f.size;
  platform::DiskFileSystem disk;
  auto writer = disk.BeginAtomicWrite(out);
  if (!writer) {
    err << "kel pack: cannot write " << out.string() << "\n";
    return 2;
  }
  // The callback borrows writer, which must therefore stay alive until pack has finished.
  PackWriter pack([&](const void* d, size_t n) { return writer->Write(d, n); });
  uint64_t done = 0;
  int shown = 0;
  for (const auto& f : *files) {
    std::vector<uint8_t> bytes;
    if (!disk.ReadFile(f.path, bytes)) {
      err << "kel pack: cannot read " << f.path.string() << "\n";
      return 2;
    }
    auto r = pack.Add(f.member, bytes, flags.compress, flags.scramble);
    if (r == PackWriter::AddResult::kTooLarge) {
      err << "kel pack: " << f.path.string() << " is larger than a member can be (2 GiB)\n";
      return 2;
    }
    if (r != PackWriter::AddResult::kOk) {
      err << "kel pack: cannot write " << out.string() << "\n";
      return 2;
    }
    done += f.size;
    // The threshold also keeps total above zero for the division. A line appears when a new tenth
    // is reached: going from 8% to 45% in one file prints a single line, and the next comes at 50%
    // or later.
    if (total >= kProgressBytes) {
      int percent = static_cast<int>(done * 100 / total);
      if (percent / 10 > shown) {
        shown = percent / 10;
        err << "kel pack: " << percent << "% (" << pack.Count() << " of " << files->size()
            << " files)\n";
      }
    }
  }
  // Finish must succeed before Commit is tried, so an incomplete pack is not committed.
  if (!pack.Finish() || !writer->Commit()) {
    err << "kel pack: cannot write " << out.string() << "\n";
    return 2;
  }
  if (flags.hash) {
    THashTable index(THashFilePack::kIndexBuckets);
    pack.BuildIndex(index);
    MemoryStream image;
    index.SaveToStream(&image);
    if (!disk.WriteFileAtomic(hashFile, image.Bytes())) {
      err << "kel pack: cannot write " << hashFile.string() << "\n";
      return 2;
    }
  } else if (fs::exists(hashFile, ec)) {
    // A stale index would hide the new members.
    fs::remove(hashFile, ec);
  }
  return 0;
}

namespace {

// Opens a pack for the tools: none (with the reason on err) when the file
// is missing, not a pack, or its directory is damaged.
std::unique_ptr<TFilePack> OpenPack(platform::FileSystem& disk, const fs::path& file,
                                    const char* tool, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    err << "kel " << tool << ": " << file.string() << ": no such file\n";
    return nullptr;
  }
  try {
    auto pack = std::make_unique<TFilePack>(disk, file, true);
    // A file can open without an exception and still have no directory, so this is tested apart
    // from the errors caught below.
    if (!pack->HasDirectory()) {
      err << "kel " << tool << ": " << file.string() << ": damaged: not a pack (no directory)\n";
      return nullptr;
    }
    return pack;
  } catch (const StorageError& e) {
    err << "kel " << tool << ": " << file.string() << ": damaged: " << e.what() << "\n";
    return nullptr;
  }
}

// Why the engine can never find member i of pack (empty when it can): its
// name is none a lookup asks for, or the lookup reaches another member of
// that name first, or the pack's index (when it has one, lookups use only
// the index) leaves it out.
std::string UnreachableWhy(TFilePack& pack, size_t i, THashTable* index) {
  const std::string& name = pack.Name(i);
  // The name is lowered first so that capital letters alone do not fail this test; they have their
  // own reason further down.
  if (!IsLookupName(text::LowerAscii(name)))
    return "its name is no game name (a leading, doubled or \"/\" separator, a \".\" or \"..\" "
           "part, a drive letter or a NUL byte)";
  // With an index, its answer alone decides. If members 2 and 7 are both a.png and the index gives
  // 2, member 7 is unreachable. A number leading to a different name gives no reason here, because
  // RunVerify reports that case itself.
  if (index) {
    uint16_t number;
    if (!index->Get(name, &number, 2)) return "the index beside the pack leaves it out";
    if (number != i && number < pack.Count() && text::EqualsNoCase(pack.Name(number), name))
      return "the index gives the member of the same name at " + std::to_string(number);
    return {};
  }
  if (text::LowerAscii(name) != name) return "upper-case letters: names are looked up in lower case";
  if (const int first = pack.IndexOf(name); first != static_cast<int>(i))
    return "an earlier member has the same name";
  return {};
}

}  // namespace

int RunUnpack(const fs::path& packFile, const fs::path& dir, std::ostream& out,
              std::ostream& err) {
  platform::DiskFileSystem disk;
  auto pack = OpenPack(disk, packFile, "unpack", err);
  if (!pack) return 2;
  std::vector<std::string> names;
  for (size_t i = 0; i < pack->Count(); ++i) names.push_back(pack->Name(i));
  const std::vector<UnpackTarget> targets = UnpackTargets(names);
  bool refused = false;
  // All refusals are listed before anything is written, so a single refused name means no member
  // is unpacked.
  for (size_t i = 0; i < targets.size(); ++i) {
    if (!targets[i].Refused()) continue;
    err << "kel unpack: refused member " << Printable(names[i]) << ": ";
    if (targets[i].path.empty())
      err << "its name would write outside " << dir.string() << "\n";
    else
      err << "it would unpack onto the same file as " << Printable(names[targets[i].sameAs]) << "\n";
    refused = true;
  }
  if (refused) return 2;
  pack->Verify = true;
  int failures = 0;
  for (size_t i = 0; i < pack->Count(); ++i) {
    const std::string shown = Printable(pack->Name(i));
    try {
      bool bad = false;
      // The handler holds a reference to this round's bad, so it is set again for each member; one
      // kept from an earlier round would write to a variable that is gone.
      pack->OnChecksumError = [&](const std::string&) { bad = true; };
      auto bytes = pack->ReadByIndex(static_cast<int>(i));
      // Thrown to share the catch below with other damage: the member is counted as a failure and
      // the loop goes on to the next.
      if (!bytes || bad) throw StorageError("checksum mismatch");
      fs::path target = dir / targets[i].path;
      std::error_code ec;
      fs::create_directories(target.parent_path(), ec);
      if (!disk.WriteFileAtomic(target, bytes->Bytes())) {
        err << "kel unpack: cannot write " << target.string() << "\n";
        ++failures;
        continue;
      }
      out << shown << "\n";
    } catch (const StorageError& e) {
      err << "kel unpack: damaged member " << shown << ": " << e.what() << "\n";
      ++failures;
    }
  }
  return failures ? 2 : 0;
}

int RunLs(const fs::path& packFile, bool longForm, std::ostream& out, std::ostream& err) {
  platform::DiskFileSystem disk;
  auto pack = OpenPack(disk, packFile, "ls", err);
  if (!pack) return 2;
  for (size_t i = 0; i < pack->Count(); ++i) {
    if (longForm) {
      const PackRecord& r = pack->Record(i);
      char line[96];
      // The flags take a column each, so a packed member that is not scrambled shows "p-".
      std::snprintf(line, sizeof line, "%12d %12d %c%c  ", r.length, r.reserved,
                    r.packed ? 'p' : '-', r.scrambled ? 's' : '-');
      out << line;
    }
    out << Printable(pack->Name(i)) << "\n";
  }
  return 0;
}

// Works in three passes: the stored bytes of each member, the index beside the pack, then whether
// each name can be looked up and unpacked. damaged counts findings, not members, since one member
// can fail in several passes.
int RunVerify(const fs::path& packFile, std::ostream& out, std::ostream& err) {
  platform::DiskFileSystem disk;
  auto pack = OpenPack(disk, packFile, "verify", err);
  if (!pack) return 2;
  const uint64_t fileSize = fs::file_size(packFile);
  int damaged = 0;
  auto report = [&](size_t i, const std::string& why) {
    err << "kel verify: damaged member " << Printable(pack->Name(i)) << ": " << why << "\n";
    ++damaged;
  };
  for (size_t i = 0; i < pack->Count(); ++i) {
    const PackRecord& r = pack->Record(i);
    // The sign tests come first because a negative value cast to unsigned would turn huge.
    // Subtracting the offset, already known to be within the file, cannot wrap: with 100 bytes,
    // offset 90 and length 20, 20 exceeds 10 and the member is reported.
    if (r.offset < 0 || r.length < 0 || static_cast<uint64_t>(r.offset) > fileSize ||
        static_cast<uint64_t>(r.length) > fileSize - static_cast<uint64_t>(r.offset)) {
      report(i, "its bytes lie outside the file");
      continue;
    }
    try {
      std::vector<uint8_t> stored = pack->ReadStored(i);
      // The checksum covers the bytes as stored, so it is compared before the scrambling is undone
      // in place. Unpacking comes last because it needs the unscrambled bytes.
      if (BlockChecksum(stored.data(), stored.size()) != r.checksum) {
        report(i, "checksum mismatch");
        continue;
      }
      if (r.scrambled) ScrambleBlock(stored.data(), stored.size(), true, codec::kPackMemberSeed);
      if (r.packed && !BlockUnpack(std::span<const uint8_t>(stored))) {
        report(i, "its packed bytes do not unpack");
        continue;
      }
    } catch (const StorageError& e) {
      report(i, e.what());
    }
  }
  // The index beside the pack must name the members by their own numbers.
  fs::path hashFile = HashPathOf(packFile);
  std::error_code ec;
  std::optional<THashTable> index;
  if (fs::exists(hashFile, ec)) {
    try {
      index.emplace(THashFilePack::kIndexBuckets);
      index->LoadFromFile(disk, hashFile);
      for (size_t i = 0; i < pack->Count(); ++i) {
        uint16_t number;
        if (!index->Get(pack->Name(i), &number, 2)) continue;  // reported as unreachable below
        // The range test must come first, since Name is then called with this number.
        if (number >= pack->Count() || !text::EqualsNoCase(pack->Name(number), pack->Name(i)))
          report(i, "the index names another member");
      }
    } catch (const StorageError& e) {
      err << "kel verify: damaged index " << hashFile.string() << ": " << e.what() << "\n";
      ++damaged;
      // A damaged index counts as one finding and is dropped, so the last pass judges the names by
      // the pack's own directory.
      index.reset();
    }
  }
  // Members the engine can never find, and names kel unpack refuses.
  std::vector<std::string> names;
  for (size_t i = 0; i < pack->Count(); ++i) names.push_back(pack->Name(i));
  const std::vector<UnpackTarget> targets = UnpackTargets(names);
  for (size_t i = 0; i < pack->Count(); ++i) {
    if (std::string why = UnreachableWhy(*pack, i, index ? &*index : nullptr); !why.empty()) {
      err << "kel verify: unreachable member " << Printable(names[i]) << ": " << why << "\n";
      ++damaged;
    }
    if (targets[i].Refused()) {
      err << "kel verify: member " << Printable(names[i]) << ": kel unpack refuses it: "
          << (targets[i].path.empty()
                  ? std::string("its name is no safe file name")
                  : "it would unpack onto the same file as " + Printable(names[targets[i].sameAs]))
          << "\n";
      ++damaged;
    }
  }
  if (damaged) return 2;
  out << packFile.string() << ": " << pack->Count() << " members, all intact\n";
  return 0;
}

}  // namespace kel::tools
