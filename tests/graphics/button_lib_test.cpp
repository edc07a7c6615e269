// TButtonLib: its looks for the pointer, clicks, checks and locks, which
// clicks it takes, its caption laid out at once and its saved record; and
// TMessageSelect: the entry list's bands, highlight and flags.
#include <gtest/gtest.h>

#include "fixtures/anim_writer.h"
#include "fixtures/fake_picture_host.h"
#include "fixtures/png_writer.h"
#include "fixtures/text_rig.h"
#include "graphics/button_lib.h"
#include "graphics/cell_draw.h"
#include "graphics/message_select.h"
#include "storage/record_io.h"

namespace kel {
namespace {

struct Host : MessageHost {
  Host() { test::UseCodedFonts(fonts, 20); }
  TFontSlots& Fonts() override { return fonts; }
  TFontSlots fonts;
};

std::string Png(int w, int h) {
  return test::WritePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xFF806040));
}

const std::vector<std::string> kAllLooks = {"normal",    "*OnMouse",  "*OffMouse", "*OnClick",
                                            "*OffClick", "*OnCheck",  "*OffCheck", "*OnLock",
                                            "*OffLock"};

// A 40 x 20 button at (100, 100) with the motions named.
struct Button {
  explicit Button(const std::vector<std::string>& motions = kAllLooks) {
    pictures.files["b.b"] = test::NamedMotionsFixture(motions, 40, 20, true, Png(40, 20));
    EXPECT_TRUE(button.LoadImage("b.b", "", true));
    button.MoveTo(100, 100, 0, 0);
    button.Enable();
    button.Update(0);
  }
  std::string Look() const { return button.MotionName(button.CurrentMotion()); }
  bool Click(int32_t x, int32_t y) { return button.HitTest(-1, x, y); }

  test::FakePictureHost pictures;
  Host host;
  TARGB8888CellDraw cells;
  TButtonLib button{cells, pictures, host};
};

TEST(ButtonLib, TheLooksFollowThePointerClicksChecksAndLocks) {
  Button b;
  b.button.MouseMove(-1, 110, 105);
  EXPECT_EQ(b.Look(), "*OnMouse");
  int32_t x = 110, y = 105;
  int clicks = 0;
  b.button.OnButtonClick = [&](TImageLib&) { ++clicks; };
  EXPECT_TRUE(b.button.HitTest(-1, x, y));
  EXPECT_EQ(b.Look(), "*OnClick");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(x, TButtonLib::kTakenPoint) << "no object after it sees the pointer";
  EXPECT_EQ(y, TButtonLib::kTakenPoint);
  // Leaving the clicked look on the next report, then the hover looks.
  b.button.MouseMove(-1, 110, 105);
  EXPECT_EQ(b.Look(), "*OnMouse");
  b.button.MouseMove(-1, 10, 10);
  EXPECT_EQ(b.Look(), "*OffMouse");
  // Checked: the checked look stays, a click keeps it and still counts.
  int checks = 0, unchecks = 0;
  b.button.OnCheck = [&](TImageLib&) { ++checks; };
  b.button.OnUncheck = [&](TImageLib&) { ++unchecks; };
  b.button.SetChecked(true);
  b.button.SetChecked(true);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(b.Look(), "*OnCheck");
  EXPECT_TRUE(b.Click(110, 105));
  EXPECT_EQ(b.Look(), "*OnCheck");
  EXPECT_EQ(clicks, 2);
  b.button.MouseMove(-1, 10, 10);
  EXPECT_EQ(b.Look(), "*OnCheck");
  b.button.SetChecked(false);
  EXPECT_EQ(b.Look(), "*OffCheck");
  EXPECT_EQ(unchecks, 1);
  // Locked: the locked look, and no click is taken or raised.
  b.button.SetLocked(true);
  EXPECT_EQ(b.Look(), "*OnLock");
  x = 110, y = 105;
  EXPECT_FALSE(b.button.HitTest(-1, x, y));
  EXPECT_EQ(x, 110) << "the point goes on";
  EXPECT_EQ(clicks, 2);
  b.button.SetChecked(true);  // stored, but the lock shows
  EXPECT_EQ(b.Look(), "*OnLock");
  b.button.SetLocked(false);
  EXPECT_EQ(b.Look(), "*OnCheck");
  b.button.SetChecked(false);
  b.button.SetLocked(true);
  b.button.SetLocked(false);
  EXPECT_EQ(b.Look(), "*OffLock");
  b.button.MouseMove(-1, 10, 10);
  EXPECT_EQ(b.Look(), "*OffLock") << "outside and not over it: left as it is";
}

TEST(ButtonLib, MissingOffLooksFallBackToOffMouse) {
  Button b({"normal", "*OnMouse", "*OffMouse", "*OnClick", "*OnCheck", "*OnLock"});
  b.button.SetChecked(true);
  b.button.SetChecked(false);
  EXPECT_EQ(b.Look(), "*OffMouse");
  b.button.SetLocked(true);
  b.button.SetLocked(false);
  EXPECT_EQ(b.Look(), "*OffMouse");
  EXPECT_TRUE(b.Click(105, 105));
  EXPECT_EQ(b.Look(), "*OnClick");
  b.button.MouseMove(-1, 0, 0);
  EXPECT_EQ(b.Look(), "*OffMouse");
}

TEST(ButtonLib, WhichClicksAreTaken) {
  const struct {
    const char* what;
    int32_t x, y;
    int32_t bits;
    bool disabled;
    bool taken;
  } cases[] = {
      {"inside", 100, 100, -1, false, true},
      {"the last pixel", 139, 119, -1, false, true},
      {"right of it", 140, 105, -1, false, false},
      {"below it", 105, 120, -1, false, false},
      {"bits that miss its input mask", 105, 105, 2, false, false},
      {"disabled", 105, 105, -1, true, false},
  };
  for (const auto& c : cases) {
    Button b;
    b.button.SetInputMask(5);
    if (c.disabled) b.button.Disable();
    int32_t x = c.x, y = c.y;
    EXPECT_EQ(b.button.HitTest(c.bits, x, y), c.taken) << c.what;
  }
  // Two buttons over each other: the first asked takes the click, the second
  // sees the pointer moved away.
  Button first, second;
  int32_t x = 110, y = 110;
  EXPECT_TRUE(first.button.HitTest(-1, x, y));
  EXPECT_FALSE(second.button.HitTest(-1, x, y));
}

TEST(ButtonLib, TheCaptionIsLaidOutAtOnceAndShowsNothingByItself) {
  Button b;
  b.button.Disable();
  b.button.Text().SetArea(0, 0, 200, 40);
  b.button.Text().AddText("ab[w,500]cd");
  EXPECT_EQ(b.button.Text().GetState(), TMessageText::kIdle);
  EXPECT_EQ(b.button.Text().PenX(), 4 * 32 / 2) << "four half-width letters of 32 pixels";
  EXPECT_FALSE(b.button.Active());
}

TEST(ButtonLib, TheSavedRecordEndsWithTheCheckAndTheLock) {
  Button b;
  b.button.SetValue("left");
  b.button.SetValueNumber(7);
  b.button.SetChecked(true);
  b.button.SetLocked(true);
  MemoryStream saved;
  RecordWriter out(saved);
  b.button.SaveState(out);
  const std::string bytes(saved.View());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x01\x01", 2));
  Button back;
  saved.Seek(0);
  RecordReader in(saved);
  ASSERT_TRUE(back.button.LoadState(in));
  EXPECT_TRUE(back.button.Checked());
  EXPECT_TRUE(back.button.Locked());
  EXPECT_EQ(back.button.Record().value_text, "left");
  EXPECT_EQ(back.button.Record().value_number, 7);
  // Cut before the two bytes: refused.
  MemoryStream cut(std::string_view(bytes).substr(0, bytes.size() - 1));
  RecordReader short_in(cut);
  EXPECT_FALSE(back.button.LoadState(short_in));
}

// A list at (50, 40) with a 300 x 200 text area and 20-pixel glyphs, hit over
// its whole area.
struct List {
  List() {
    list.Text().SetArea(0, 0, 300, 200);
    list.MoveTo(50, 40, 0, 0);
    list.SetHitRect(0, 0, 300, 200);
    list.ClearList();
    list.Update(0);
  }
  std::vector<CellCommand> Drawn() {
    cells.ClearQueue();
    list.Draw(-1, 0, 0);
    return cells.Queued();
  }
  test::FakePictureHost pictures;
  Host host;
  TARGB8888CellDraw cells;
  TMessageSelect list{cells, pictures, host};
};

TEST(MessageSelect, EntriesHaveBandsTheHighlightAndFlags) {
  List l;
  for (const char* t : {"one", "two", "three"}) {
    l.list.Text().AddText(t);
    l.list.SetEntryText(t);
    l.list.SetEntryValue(static_cast<int32_t>(std::string(t).size()));
    l.list.AddEntry(std::string(t) == "two" ? 0 : 0x80FF0000);
  }
  ASSERT_EQ(l.list.EntryCount(), 3);
  EXPECT_EQ(l.list.EntryText(2), "three");
  EXPECT_EQ(l.list.EntryValue(1), 3);
  // Bands behind the first and third entries, one 32-pixel line each (from
  // the pen before the entry to the pen after its newline, less one).
  auto bands = l.Drawn();
  std::vector<CellCommand> fills;
  for (const auto& c : bands)
    if (c.type == CellCommand::kFill) fills.push_back(c);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].dst.left, 50.0f);
  EXPECT_EQ(fills[0].dst.right, 350.0f);
  EXPECT_EQ(fills[0].dst.top, 40.0f);
  EXPECT_EQ(fills[0].dst.bottom, 71.0f);
  EXPECT_EQ(fills[1].dst.top, 104.0f);
  EXPECT_EQ(fills[1].dst.bottom, 135.0f);
  // The pointer strictly inside the second entry's band highlights it; on
  // its edge nothing.
  l.list.SetHighlightColour(0x400000FF);
  const struct {
    int32_t y;
    int entry;
  } pointers[] = {{80, 1}, {73, 1}, {102, 1}, {72, -1}, {71, -1}, {103, -1},
                  {50, 0}, {300, -1}};
  for (const auto& p : pointers) {
    l.list.SetPointer(100, p.y);
    EXPECT_EQ(l.list.EntryUnderPointer(), p.entry) << p.y;
  }
  l.list.SetPointer(100, 80);
  size_t highlights = 0;
  for (const auto& c : l.Drawn())
    if (c.type == CellCommand::kFill && c.dst.top == 72.0f) ++highlights;
  EXPECT_EQ(highlights, 1u);
  // A click toggles the entry's flag, unless suppressed.
  l.list.ClickEntry(false);
  EXPECT_TRUE(l.list.EntryFlag(1));
  l.list.ClickEntry(true);
  EXPECT_TRUE(l.list.EntryFlag(1));
  l.list.ClickEntry(false);
  EXPECT_FALSE(l.list.EntryFlag(1));
  // Clearing empties everything.
  l.list.ClearList();
  EXPECT_EQ(l.list.EntryCount(), 0);
  EXPECT_EQ(l.list.EntryText(0), "");
}

TEST(MessageSelect, AtMost128Entries) {
  List l;
  l.list.Text().SetArea(0, 0, 300, 100000);
  l.list.ClearList();
  for (int i = 0; i < 129; ++i) {
    l.list.Text().AddText("x");
    l.list.AddEntry(0xFF000000);
  }
  EXPECT_EQ(l.list.EntryCount(), 128);
}

}  // namespace
}  // namespace kel
