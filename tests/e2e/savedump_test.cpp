// kel savedump on slots and system data files a headless run wrote: the
// header's fields and texts, the thumbnail, the sections of the state and the
// variables, as text and as JSON; damage named with what and where.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/game_run.h"
#include "fixtures/temp_dir.h"
#include "graphics/image_decode.h"
#include "storage/codec_constants.h"
#include "storage/save_data.h"
#include "storage/seal.h"
#include "storage/system_data_file.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// A game that saves one slot with a save text, and its system data.
class SaveDump : public ::testing::Test {
 protected:
  void SetUp() override {
    // The slot is written while n is 5 and the script sets n to 6 only afterwards, so a dump
    // showing n as 5 proves that it reads the saved state and not the game's last one.
    WriteStartupScript(game_,
                       "@@TOP\n\\gvar,int,n\n\\gvar,str,s\n\\svar,int,plays\n"
                       "\\cal,n=5,s=\"文字\",plays=plays+1\n\\scp,sys\n\\n,\"第一章[r]\",\"b\"\n"
                       "\\scp,dat\n\\s,\"a.svd\"\n\\cal,n=6\n");
    RunResult r = RunGameHeadless(game_);
    // A fatal failure here keeps the test body from running, so each test may take a.svd and
    // SystemData.dat as written.
    ASSERT_EQ(r.status, 0) << r.err;
  }
  fs::path Save(std::string_view name) const { return game_.path() / "SaveData" / name; }
  // The file with its payload changed and sealed again.
  fs::path Altered(std::string_view name, const std::function<void(std::string&)>& change) const {
    // The source is a.svd whatever name the result gets. Sealing again gives the changed payload a
    // matching checksum, so the dump gets past the seal and has to find the damage in the fields
    // themselves.
    MemoryStream in(ReadFileBytes(Save("a.svd")));
    auto payload = UnsealStream(in);
    // ASSERT_TRUE cannot stand here: it returns without a value, and this function returns a path.
    EXPECT_TRUE(payload.has_value());
    std::string p(payload->View());
    change(p);
    MemoryStream out;
    SealStream(MemoryStream(p), out);
    return game_.Write(name, out.View());
  }
  TempDir game_;
};

TEST_F(SaveDump, ASlotSectionBySection) {
  const fs::path png = game_.path() / "t.png";
  RunResult r = RunKel({"savedump", Save("a.svd").string(), "--thumbnail", png.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line :
       {"a.svd: save slot", "  magic: KELSAVEDATA1", "  scrambled: 1", "  packed: 1",
        "  text 1: 第一章\n", "  text 2: b\n", "  thumbnail width: 96", "  thumbnail height: 72",
        "  position: Startup.s @@top +", "    g:n[0]=5\n", "    g:s[0]=文字\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // Every section, in stored order, each where the one before ended.
  size_t at = 0, offset = 0;
  // at only moves forward, so a section printed out of order is not found. offset is the sum of
  // the lengths read so far: the first section must start at 0, and if it is 40 bytes long the
  // second must say offset 40.
  for (const char* section :
       {"interpreter", "search folders", "reader", "backlog", "sound channels", "cursor layers",
        "composition", "camera", "movie player", "text input dialog", "log switches",
        "variables"}) {
    const std::string head = std::string("    ") + section + ": offset " + std::to_string(offset);
    const size_t found = r.out.find(head, at);
    ASSERT_NE(found, std::string::npos) << head << "\n" << r.out;
    at = found;
    // The length is the number after the first comma behind the section's name; stoul stops at the
    // first character that is not a digit.
    offset += std::stoul(r.out.substr(r.out.find(", ", found) + 2));
  }
  // After the loop offset is the sum of all the section lengths, so equality with the state's size
  // means no bytes are left over after the variables.
  EXPECT_NE(r.out.find("  state bytes: " + std::to_string(offset)), std::string::npos) << r.out;
  // The system variables belong to the system data file, not to the slot.
  EXPECT_EQ(r.out.find("s:plays"), std::string::npos);
  const std::string bytes = ReadFileBytes(png);
  const DecodedImage pic = DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  ASSERT_TRUE(pic.ok()) << pic.error;
  EXPECT_EQ(pic.width, 96);
  EXPECT_EQ(pic.height, 72);

  r = RunKel({"savedump", "--json", Save("a.svd").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* part : {"\"kind\": \"save slot\"", "\"text_1\": \"第一章\"", "\"packed\": 1",
                           "{\"name\": \"variables\", \"offset\": ", "\"g:s[0]=文字\""})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

TEST_F(SaveDump, TheSystemDataFile) {
  RunResult r = RunKel({"savedump", Save("SystemData.dat").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("SystemData.dat: system data"), std::string::npos) << r.out;
  // The fixture's folder is new for each test and the game ran once in it, so the counter went
  // from 0 to 1.
  EXPECT_NE(r.out.find("    s:plays[0]=1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  files seen: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  lines read: "), std::string::npos) << r.out;
  // Named otherwise, it is still recognised.
  const fs::path copy = game_.Write("copy.bin", ReadFileBytes(Save("SystemData.dat")));
  r = RunKel({"savedump", "--json", copy.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"kind\": \"system data\""), std::string::npos) << r.out;
}

TEST_F(SaveDump, DamageIsNamedWithWhatAndWhere) {
  const std::string slot = ReadFileBytes(Save("a.svd"));
  uint32_t thumb = 0;
  {
    MemoryStream in(slot);
    auto p = UnsealStream(in);
    // The thumbnail's length is the four bytes at payload offset 1024, and its data follows at
    // 1028. The state's length therefore comes right after the thumbnail, at 1028 plus that
    // length.
    std::memcpy(&thumb, p->Data() + 1024, 4);
  }
  const size_t stateLengthAt = 1028 + thumb;
  struct Case {
    const char* name;
    fs::path file;
    const char* said;
  } cases[] = {
      {"a byte changed", game_.Write("flip.svd",
                                     [&] {
                                       // A copy is changed, because slot is loaded again further
                                       // down for the cut state.
                                       std::string s = slot;
                                       // Flipping one bit makes the byte differ whatever it was.
                                       // The file is not sealed again, so the checksum no longer
                                       // fits and the seal is what gets reported.
                                       s[2000] ^= 1;
                                       return s;
                                     }()),
       "seal damaged: the length runs past the file or the checksum differs (the seal, file "
       "offset 0)"},
      {"not sealed", game_.Write("text.svd", "hello"), "not a sealed file"},
      {"another magic", Altered("magic.svd", [](std::string& p) { p[3] = 'x'; }),
       "not a save slot (magic is not KELSAVEDATA1) (payload offset 0, file offset 12)"},
      {"thumbnail too long",
       Altered("thumb.svd",
               [](std::string& p) {
                 // The largest positive 32-bit signed value, 2147483647 in the message; a reader
                 // that added it to an offset in 32 signed bits would overflow.
                 const uint32_t n = 0x7FFFFFFF;
                 std::memcpy(&p[1024], &n, 4);
               }),
       "thumbnail length 2147483647 runs past the payload"},
      {"state length too long",
       Altered("state.svd",
               [&](std::string& p) {
                 // The thumbnail's length is left intact here, so the dump passes over the
                 // thumbnail and stops at the state's own length.
                 const uint32_t n = 1u << 30;
                 std::memcpy(&p[stateLengthAt], &n, 4);
               }),
       ("state length 1073741824 runs past the payload"),
      },
  };
  // The files were all written while the array was being built; the loop only runs the tool on
  // them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunKel({"savedump", c.file.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(": damaged: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  RunResult r = RunKel({"savedump", Altered("state2.svd", [&](std::string&) {}).string()});
  EXPECT_EQ(r.status, 0) << r.err;  // sealed again unchanged: whole

  // A state cut inside its last section, packed and scrambled as the engine
  // does: the section is named with its offset.
  TKelSaveData d(codec::kDefaultCodeKey);
  {
    MemoryStream in(slot);
    ASSERT_TRUE(d.LoadFromStream(in, true, true, true));
  }
  std::vector<uint8_t> state = d.State();
  // The variables are the last section, so losing seven bytes at the end leaves the sections
  // before them whole.
  state.resize(state.size() - 7);
  TKelSaveData cut(codec::kDefaultCodeKey);
  cut.SetHeader("", "", "", "", "", 0);
  cut.SetState(state);
  MemoryStream out;
  cut.SaveToStream(out, true, true);
  r = RunKel({"savedump", game_.Write("cut.svd", out.View()).string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("damaged: state damaged: variables section at offset "), std::string::npos)
      << r.err;
  // The damage goes to the error stream, while the list of sections still reaches standard output,
  // including the one that was cut.
  EXPECT_NE(r.out.find("    variables: offset "), std::string::npos) << r.out;

  // Another game's key: the state does not unpack, unless the key is given.
  r = RunKel({"savedump", "--key", "0x123456", Save("a.svd").string()});
  // The seal does not depend on the key, so the file passes that check and fails only when its
  // state is unpacked.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("packed state does not unpack"), std::string::npos) << r.err;
  r = RunKel({"savedump", "--key", std::to_string(codec::kDefaultCodeKey), Save("a.svd").string()});
  EXPECT_EQ(r.status, 0) << r.err;

  // A system data block longer than the file.
  MemoryStream in(ReadFileBytes(Save("SystemData.dat")));
  auto payload = UnsealStream(in);
  std::string p(payload->View());
  uint32_t l1 = 0;
  // The payload starts with a block's length and its data, so the next block's length is at 4 +
  // l1. With l1 = 20, for example, it would be at offset 24.
  std::memcpy(&l1, p.data(), 4);
  const uint32_t big = 99999;
  std::memcpy(&p[4 + l1], &big, 4);
  MemoryStream sealed;
  SealStream(MemoryStream(p), sealed);
  r = RunKel({"savedump", game_.Write("SaveData/SystemData.dat.bak", sealed.View()).string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("files-seen log length 99999 runs past the payload"), std::string::npos)
      << r.err;
  // The offset named is that of the length field itself, not the place where the block would have
  // ended.
  EXPECT_NE(r.err.find("(payload offset " + std::to_string(4 + l1)), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kel::test
