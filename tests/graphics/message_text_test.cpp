// The message window's text engine: typing, tags, line breaking, pages.
#include <gtest/gtest.h>

#include "fixtures/text_rig.h"
#include "graphics/message_text.h"
#include "storage/record_io.h"
#include "storage/str16.h"
#include "surface_helpers.h"

namespace kel {
namespace {

using test::TextRig;

// The tests are written in UTF-8 but the engine reads CP932, where the Japanese characters used
// here take two bytes. Text holding such characters goes through this function; plain ASCII
// literals can be passed as they are.
std::string Sj(const std::string& utf8) { return text::Utf8ToCp932(utf8); }

// Typing at a speed, time going by in steps of step ms.
void Type(TMessageText& t, int ms, int step = 10) {
  // A whole step is taken even when less time is left: 25 ms in steps of 10 makes three updates,
  // 30 ms in all.
  for (int done = 0; done < ms; done += step) t.Update(step);
}

// Text typed at delay 0: laid out at once up to a full page.
void TypesetAtOnce(TextRig& rig, const std::string& utf8) {
  // Both settings come before AddText, because the page is laid out inside that call and callers
  // check rows without an Update. They stay in force, so text added later to the same rig is also
  // laid out at once.
  rig.text->SetFollowsSpeedSetting(true);
  rig.host.speed = 0;
  rig.text->AddText(Sj(utf8));
}

// Characters (one-byte) visible at given times, time going by in steps.
struct Typed {
  // The time counts from the first update of ExpectTyped, not from the previous entry, so entries
  // must be in rising order.
  int until, visible;
};
// The clock runs on from case to case. Times should be multiples of the step, or the check happens
// late: 25 ms with a step of 10 would be checked at 30.
void ExpectTyped(TextRig& rig, std::initializer_list<Typed> cases, int step) {
  int now = 0;
  for (const Typed& c : cases) {
    for (; now < c.until; now += step) rig.text->Update(step);
    EXPECT_EQ(rig.InkedHalfCells(), c.visible) << "after " << c.until << " ms";
  }
}

// The first character comes after one full delay, not at once: none at 5 ms, one at 10. At 25 ms
// two delays have passed, and the sixth character at 60 ms ends the text, so nothing changes by
// 200.
TEST(MessageTyping, CharactersAppearAtTheMessageSpeed) {
  TextRig rig;
  rig.text->SetFollowsSpeedSetting(true);
  rig.host.speed = 10;
  rig.text->AddText("abcdef");
  ExpectTyped(rig, {{5, 0}, {10, 1}, {25, 2}, {40, 4}, {60, 6}, {200, 6}}, 1);
  EXPECT_EQ(rig.text->GetState(), TMessageText::kIdle);
}

TEST(MessageTyping, TheSpeedTagAndWindowsThatDoNotFollowTheSetting) {
  TextRig rig;
  rig.host.speed = 10;
  rig.text->AddText("abc");  // not following the setting: the default 50 ms
  Type(*rig.text, 100);
  EXPECT_EQ(rig.InkedHalfCells(), 2);
  rig.text->ClearMessage();
  rig.text->AddText("[spd,5]abcdef");
  // The tag and the character after it are handled when the same delay runs out, so "a" shows at
  // 50 ms. The next 10 ms then hold two delays of 5 ms, which bring "b" and "c".
  Type(*rig.text, 50);  // 50 ms to reach the tag, then 5 ms a character
  EXPECT_EQ(rig.InkedHalfCells(), 1);
  Type(*rig.text, 10);
  EXPECT_EQ(rig.InkedHalfCells(), 3);
}

TEST(MessageTyping, AWaitTagPausesBeforeTheNextCharacter) {
  TextRig rig;
  rig.text->SetFollowsSpeedSetting(true);
  rig.host.speed = 10;
  rig.text->AddText("abc[w,500]def");
  // "c" shows at 30 ms and the tag is reached one delay later, at 40. The 500 ms pause lasts until
  // 540, then "d" needs its own delay and shows at 550, "e" at 560 and "f" at 570.
  ExpectTyped(rig, {{30, 3}, {40, 3}, {300, 3}, {540, 3}, {550, 4}, {570, 6}}, 10);
}

TEST(MessageTyping, DelayZeroLaysThePageOutAtOnceAndAClickCompletesAPage) {
  TextRig rig;
  TypesetAtOnce(rig, "あいう");
  EXPECT_EQ(rig.Row(0, 4), "あいう.");
  // The new speed governs text added from here on; the three characters already laid out stay.
  rig.host.speed = 100;
  rig.text->AddText(Sj("えお"));
  // One delay of 100 ms brings one character, which leaves the last one for the click to complete.
  rig.text->Update(100);
  EXPECT_EQ(rig.Row(0, 6), "あいうえ..");
  rig.text->Click();
  EXPECT_EQ(rig.Row(0, 6), "あいうえお.");
  EXPECT_EQ(rig.text->FadeLevel(), 1024);
}

TEST(MessageTyping, DrawnCharactersAddToTheAutomaticPlayWait) {
  TextRig rig;
  rig.text->SetFollowsSpeedSetting(true);
  rig.host.speed = 0;
  rig.host.auto_wait_setting = 70;
  rig.text->SetAutoWait(true);
  rig.text->AddText("[c,$ff0000ff]abc");
  // Three drawn characters at 70 each give 210. Counting the characters of the colour tag as well
  // would give far more.
  EXPECT_EQ(rig.host.auto_wait_added, 3 * 70) << "tags add nothing";
}

// --- line breaking ----------------------------------------------------------

TEST(MessageLayout, LinesBreakByTheKinsokuRules) {
  // A 240-pixel line of 24-pixel characters: a character breaks to the next
  // line when the one after it would reach the edge, unless it may hang.
  const struct {
    // In the first case eight characters end at 192. The ninth would end at 216 and the one after
    // it at 240, the edge, so the ninth moves down. A closing mark may hang at 192 to 216, but a
    // second one would itself reach 240 and moves down.
    const char* text;
    // Where ordinary lines begin, in pixels. An opening bracket that starts a broken line is put
    // one cell before it, so with 24 the bracket stands at 0 and the text after it still lines up
    // at 24.
    int line_start;
    // A full stop stands for a cell without a known glyph. The wide space leaves no ink at the end
    // of this row and does not open the next one, which begins with the character after it.
    const char* row0;
    const char* row1;
  } cases[] = {
      {"あいうえおかきくけこ", 0, "あいうえおかきく..", "けこ........"},
      {"あいうえおかきく」け", 0, "あいうえおかきく」.", "け........."},
      {"あいうえおかきく」」", 0, "あいうえおかきく」.", "」........."},
      {"あいうえおかきく。、", 0, "あいうえおかきく。.", "、........."},
      {"あいうえおかきく「け", 0, "あいうえおかきく..", "「け........"},
      {"あいうえおかきく　け", 0, "あいうえおかきく..", "け........."},
      {"あいうえおかき「くけ", 24, ".あいうえおかき..", "「くけ......."},
      {"あいうえおかきくけこ", 24, ".あいうえおかき..", ".くけこ......"},
  };
  for (const auto& c : cases) {
    TextRig rig;
    rig.text->SetLineStart(c.line_start);
    // Clearing after the line start is set makes the page's first line begin there too, not just
    // the lines after a break.
    rig.text->ClearMessage();
    TypesetAtOnce(rig, c.text);
    EXPECT_EQ(rig.Row(0, 10), c.row0) << c.text;
    EXPECT_EQ(rig.Row(24, 10), c.row1) << c.text;
  }
}

TEST(MessageLayout, ACharacterWiderThanTheAreaStillTakesALine) {
  // The glyphs are 24 wide in an area of 30, so the one after any character would pass the edge
  // even on an empty line. Breaking by that rule alone would never place a character; a line
  // therefore takes at least one.
  TextRig rig(24, 0, 0, 30, 120);
  TypesetAtOnce(rig, "あいう");
  EXPECT_EQ(rig.Row(0, 1), "あ");
  EXPECT_EQ(rig.Row(24, 1), "い");
  EXPECT_EQ(rig.Row(48, 1), "う");
  EXPECT_EQ(rig.text->GetState(), TMessageText::kIdle);
}

// Four characters are 96 wide: centred they start at (240 - 96) / 2 = 72, cell 3; right-aligned at
// 120, with one cell left free at the edge. A nested tag adds no width and its bracket does not
// close the outer tag. Text wider than the line starts at 0 and breaks as usual.
TEST(MessageLayout, CentredAndRightAlignedText) {
  const struct {
    const char* text;
    const char* row0;
  } cases[] = {
      {"[pc,あいうえ]", "...あいうえ..."},
      {"[pr,あいうえ]", ".....あいうえ."},
      {"[pc,[c,$ffffffff]あい]", "....あい...."},
      {"[PC,あいうえおかきくけここ]", "あいうえおかきく.."},
  };
  for (const auto& c : cases) {
    TextRig rig;
    TypesetAtOnce(rig, c.text);
    EXPECT_EQ(rig.Row(0, 10), c.row0) << c.text;
  }
}

// Percentages refer to different things: [pp,50,..] is half of the 240-pixel width, x = 120, while
// [ip,200] is twice the 24-pixel glyph, moving the pen from 24 to 72. Past [lim,48] characters are
// neither drawn nor move the pen, so the one after [lim,0] lands in cell 2. Unknown tags take no
// room.
TEST(MessageLayout, TagsMovePenSizeAndLines) {
  const struct {
    const char* text;
    const char* row0;
    const char* row1;
  } cases[] = {
      {"あ[p,48,24]い", "あ........", "..い......"},
      {"あ[pp,50,20]い", "あ........", ".....い..."},
      {"あ[i,24]い", "あ.い......", "........."},
      {"あ[ip,200]い", "あ..い.....", "........."},
      {"あ[n]い", "あ........", "い........"},
      {"あ[np,50]い[np]う", "い........", "う........"},
      {"[p,48,0]あ[nn]い", "..あ......", "い........"},
      {"あ[lim,48]いうえ[lim,0]お", "あいお......", "........."},
      {"[f,9]あ[unknown,1]い[x]う", "あいう......", "........."},
  };
  for (const auto& c : cases) {
    TextRig rig;
    TypesetAtOnce(rig, c.text);
    EXPECT_EQ(rig.Row(0, 9), c.row0) << c.text;
    EXPECT_EQ(rig.Row(24, 9), c.row1) << c.text;
  }
}

// [pip] scales the current pitch, not the glyph: 50 percent of 0 stays 0, then 50 percent of 8 is
// 4, so the second character starts at 28. An empty [s] or [pi] goes back to the earlier value. A
// lone 6-pixel ruby counts as 3 wide and starts at (24 - 3) / 2 = 10.
TEST(MessageLayout, SizePitchAndRubyTags) {
  struct Probe {
    int x, y;
    const char* ch;  // nullptr: no ink
  };
  const struct {
    const char* text;
    std::vector<Probe> probes;
  } cases[] = {
      {"[s,12,12]あい", {{6, 6, "あ"}, {18, 6, "い"}, {30, 6, nullptr}, {6, 18, nullptr}}},
      {"[s,12,12]あ[s]い", {{6, 6, "あ"}, {30, 18, "い"}}},
      {"[sp,50,100]あい", {{6, 18, "あ"}, {18, 18, "い"}}},
      {"[pi,12,0]あい", {{30, 12, nullptr}, {40, 12, "い"}}},
      {"[pi,12,0]あ[pi]いう", {{30, 12, nullptr}, {40, 12, "い"}, {66, 12, "う"}}},
      {"[pip,50,50][pi,8,0][pip,50,0]あい", {{27, 12, nullptr}, {30, 12, "い"}}},
      {"[p,0,24][rs,6,6][rp,0,-6][rb,あ,か]", {{12, 20, "か"}, {9, 20, nullptr}, {12, 16, nullptr}}},
      {"[p,0,24][rs,6,6][rp,2,-6][rpi,4,0][rb,あい,かか]",
       {{20, 20, "か"}, {26, 20, nullptr}, {30, 20, "か"}}},  // (48 - 10 * 3 / 2) / 2 + 2
  };
  for (const auto& c : cases) {
    TextRig rig;
    TypesetAtOnce(rig, c.text);
    for (const Probe& p : c.probes) {
      // At gives a negative value where there is no known glyph, so the index is checked before it
      // is used and compared as an empty string.
      const int i = rig.At(p.x, p.y);
      EXPECT_EQ(i < 0 ? std::string() : TextRig::Known()[i], p.ch ? Sj(p.ch) : "")
          << c.text << " at " << p.x << "," << p.y;
    }
  }
}

TEST(MessageLayout, TheColourTagAndItsClosingTagRestoreTheColour) {
  TextRig rig;
  TypesetAtOnce(rig, "[c,$ffff0000]あい[c]うえ[C,$ffff0000]お");
  // Green tells the two colours apart: 0 in the tag's red, 252 in the default colour.
  const int green[] = {0, 0, 252, 252, 0};
  for (int k = 0; k < 5; ++k) {
    const uint32_t p = rig.text->Surface().Pixel(24 * k + 12, 12);
    EXPECT_EQ(static_cast<int>((p >> 8) & 0xFF), green[k]) << "cell " << k;
  }
  EXPECT_EQ(rig.Row(0, 6), "あいうえお.");
}

TEST(MessageLayout, FilteredTagsAreIgnored) {
  TextRig rig;
  rig.text->SetFollowsSpeedSetting(true);
  rig.host.speed = 0;
  // The filter has one bit for each kind of tag, at the position of its number. Filtered tags are
  // still taken out of the text, so the character lands in the first cell in the default colour.
  rig.text->SetTagFilter(1 << kTagColour | 1 << kTagPosition);
  rig.text->AddText(Sj("[c,$ffff0000][p,100,50]あ"));
  EXPECT_EQ(rig.Row(0, 2), "あ.");
  EXPECT_EQ((rig.text->Surface().Pixel(12, 12) >> 8) & 0xFF, 252u);
}

TEST(MessageLayout, RubySitsCentredOverItsBase) {
  TextRig rig;
  TypesetAtOnce(rig, "[p,0,24][rb,漢字,かんじ]あ");
  // Base 48 pixels, ruby 3 x 12 with its width counted as 2.5: (48 - 30) / 2 = 9
  // from the base; 8 pixels above the base line.
  EXPECT_EQ(rig.Row(24, 4), "漢字あ.");
  // Offsets of 12 between the ruby characters: 9, 21 and 33, ending at 45. The checks below find
  // no ink at 8 and 45, nor at y = 15, just above the ruby's top at 16.
  const struct {
    int x;
    const char* ch;
  } ruby[] = {{9, "か"}, {21, "ん"}, {33, "じ"}};
  for (const auto& r : ruby) {
    EXPECT_EQ(rig.At(r.x + 1, 17), rig.At(r.x + 10, 22)) << r.ch;
    // The comparison above also holds when both points are empty, so this check proves there is
    // ink. It must stop the test, since a negative value would index outside the known glyphs.
    ASSERT_GE(rig.At(r.x + 1, 17), 0) << r.ch;
    EXPECT_EQ(TextRig::Known()[rig.At(r.x + 1, 17)], Sj(r.ch));
  }
  EXPECT_EQ(rig.At(8, 17), -1);
  EXPECT_EQ(rig.At(45, 17), -1);
  EXPECT_EQ(rig.At(20, 15), -1);
}

TEST(MessageLayout, InlineIconsComeFromTheSheet) {
  TextRig rig;
  rig.host.files["icons.png"] = "system\\icons.png";
  rig.host.picture = std::make_unique<TARGB8888>();
  // Two cells of 24 x 24 side by side: cell 0 is painted red below, and cell 1 keeps this blue.
  test::MakeSurface(*rig.host.picture, 48, 24, 0xFF0000FF);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) rig.host.picture->SetPixel(x, y, 0xFFFF0000);
  ASSERT_TRUE(rig.text->SetIconSheet("icons.png", 24, 24, nullptr));
  EXPECT_EQ(rig.text->IconSheetFile(), "system\\icons.png");
  TypesetAtOnce(rig, "[x,1]あ[x,0]");
  EXPECT_EQ(test::Hex(rig.text->Surface().Pixel(12, 12)), "FF0000FF") << "cell 1, blue, copied";
  // An icon is not a known glyph, so its cell reads as empty here although it is painted.
  EXPECT_EQ(rig.Row(0, 2), ".あ");
  EXPECT_EQ(test::Hex(rig.text->Surface().Pixel(60, 12)), "FFFF0000") << "cell 0, red";
  // Without a sheet an icon takes a glyph's room.
  ASSERT_TRUE(rig.text->SetIconSheet("", 0, 0, nullptr));
  rig.text->ClearMessage();
  rig.text->AddText(Sj("[x,1]あ"));
  EXPECT_EQ(rig.Row(0, 2), ".あ");
}

TEST(MessageLayout, AnIconSheetThatDoesNotDecodeLeavesAnEmptySheet) {
  TextRig rig;
  rig.host.files["bad.png"] = "bad.png";
  // The file is found but its picture fails to decode, and the host's message must reach the
  // caller unchanged. A name the host cannot find fails as well.
  rig.host.picture_error = ".pngの読み込みに失敗しました";
  std::string error;
  EXPECT_FALSE(rig.text->SetIconSheet("bad.png", 24, 24, &error));
  EXPECT_EQ(error, rig.host.picture_error);
  EXPECT_FALSE(rig.text->SetIconSheet("missing.png", 24, 24, &error));
}

// --- pages ------------------------------------------------------------------

TEST(MessagePages, AFullPageWaitsAndAClickScrollsByTheOverflow) {
  // A height of 72 holds three lines of 24; the fourth would start at 72 and makes the page full.
  TextRig rig(24, 0, 0, 240, 72);
  TypesetAtOnce(rig, "あ[n]い[n]う[n]え");
  EXPECT_EQ(rig.text->GetState(), TMessageText::kPageFull);
  EXPECT_EQ(rig.Row(0, 1) + rig.Row(24, 1) + rig.Row(48, 1), "あいう");
  rig.text->Update(10);
  EXPECT_EQ(rig.text->GetState(), TMessageText::kPageFull) << "it waits for a click";
  // The click just scrolls by 24, leaving the pen at 48. The waiting character is drawn by the
  // next Update.
  rig.text->Click();
  EXPECT_EQ(rig.Row(0, 1) + rig.Row(24, 1) + rig.Row(48, 1), "いう.");
  EXPECT_EQ(rig.text->PenY(), 48);
  rig.text->Update(10);
  EXPECT_EQ(rig.Row(0, 1) + rig.Row(24, 1) + rig.Row(48, 1), "いうえ");
  EXPECT_EQ(rig.text->GetState(), TMessageText::kIdle);
}

TEST(MessagePages, AutoScrollScrollsAtOnce) {
  // Five lines in room for three need two scrolls, and both happen inside AddText, without a click
  // or an Update.
  TextRig rig(24, 0, 0, 240, 72);
  rig.text->SetAutoScroll(true);
  TypesetAtOnce(rig, "あ[n]い[n]う[n]え[n]お");
  EXPECT_EQ(rig.Row(0, 1) + rig.Row(24, 1) + rig.Row(48, 1), "うえお");
  EXPECT_EQ(rig.text->GetState(), TMessageText::kIdle);
}

TEST(MessagePages, VerticalWritingRunsDownInColumnsFromTheRight) {
  TextRig rig(24, 0, 0, 72, 120);
  rig.text->SetVertical(true);
  rig.text->SetFollowsSpeedSetting(true);
  rig.host.speed = 0;
  // Columns are 24 wide in an area of 72, so they start at 48, 24 and 0. A fourth would start at
  // -24, which is what fills the page further down. Row reads across the columns, so the newest
  // one comes first.
  EXPECT_EQ(rig.text->PenX(), 48) << "the first column inside the right edge";
  rig.text->AddText(Sj("あい[n]う[n]え"));
  EXPECT_EQ(rig.Row(0, 3), "えうあ");
  EXPECT_EQ(rig.Row(24, 3), "..い");
  rig.text->AddText(Sj("[n]お"));
  EXPECT_EQ(rig.text->GetState(), TMessageText::kPageFull);
  rig.text->Click();
  rig.text->Update(10);
  EXPECT_EQ(rig.Row(0, 3), "おえう") << "the columns moved right by one";
}

TEST(MessagePages, ClearingStartsAPageWithTheCurrentSettings) {
  TextRig rig;
  rig.text->SetFollowsSpeedSetting(true);
  rig.host.speed = 0;
  rig.text->SetSpeakerName("Mio");
  rig.text->AddText(Sj("[c,$ffff0000][pi,0,10]あい"));
  // Emptied just before the clear, so that the list checked below holds the fades of this clear
  // alone.
  rig.host.faded.clear();
  rig.text->ClearMessage();
  EXPECT_EQ(rig.InkedHalfCells(), 0);
  EXPECT_EQ(rig.text->PenY(), 10) << "the line spacing above the first line";
  rig.text->AddText(Sj("う"));
  // The line spacing of 10 puts the glyph at 10 to 34, so its middle is at 22 instead of 12.
  EXPECT_EQ((rig.text->Surface().Pixel(12, 22) >> 8) & 0xFF, 0u) << "still red";
  EXPECT_NE(rig.text->TextQueue().find("[c,$ffff0000]"), std::string::npos);
  EXPECT_EQ(rig.host.faded, std::vector<std::string>{"Mio"}) << "the speaker's voices fade";
}

// --- text and the log ---------------------------------------------------------

TEST(MessageText, CarriageReturnsBecomeNewlineTagsAndALoneLeadByteIsOneCharacter) {
  TextRig rig;
  rig.text->SetFollowsSpeedSetting(true);
  rig.host.speed = 0;
  rig.text->ClearMessage();
  // A cleared page can already have setting tags in its queue, so the text is compared from this
  // point on.
  const size_t start = rig.text->TextQueue().size();
  rig.text->AddText("a\r\nb\rc");
  EXPECT_EQ(rig.text->TextQueue().substr(start), "a[n]b[n]c");
  EXPECT_GE(rig.At(6, 36), 0);
  // 0x82 is the first byte of a two-byte CP932 character. With no second byte it has to count as
  // one byte, so that reading stops exactly at the end of the queue.
  rig.text->AddText(std::string(Sj("あ")) + '\x82');
  EXPECT_EQ(rig.text->GetState(), TMessageText::kIdle);
  EXPECT_EQ(rig.text->ReadPosition(), static_cast<int>(rig.text->TextQueue().size()));
}

TEST(MessageText, FinishedMessagesGoToTheBacklogWithTheirSpeakerAndVoice) {
  TextRig rig;
  rig.text->SetSpeakerName("Mio");
  // Set before SetVoice, which starts playback at once and hands this volume to the host.
  rig.text->SetVoiceValues(200, 30, 1500);
  rig.host.files["v001.ogg"] = "voice\\v001.ogg";
  rig.text->SetVoice("v001.ogg", true);
  ASSERT_EQ(rig.host.voices.size(), 1u);
  EXPECT_EQ(rig.host.voices[0].file, "voice\\v001.ogg");
  EXPECT_EQ(rig.host.voices[0].volume, 200);
  rig.text->AddText(Sj("[c,$ff00ff00]こんにちは"));
  // No time has passed, so nothing is typed yet: text counts as soon as it is added.
  EXPECT_TRUE(rig.text->HasVisibleText());
  rig.text->CommitToLog();
  ASSERT_EQ(rig.log.Count(), 1);
  EXPECT_NE(rig.log.Text(0).find(Sj("こんにちは")), std::string::npos);
  EXPECT_EQ(rig.log.Speaker(0), "Mio");
  EXPECT_EQ(rig.log.Voice(0), "voice\\v001.ogg");
  EXPECT_EQ(rig.log.Volume(0), 200);
  EXPECT_EQ(rig.log.SilenceThreshold(0), 30);
  EXPECT_EQ(rig.log.VoiceStart(0), 1500);
  // Committing empties the pending text, so a later commit cannot log the same message twice.
  EXPECT_TRUE(rig.text->LogText().empty());
  rig.text->AddText("[c,$ff00ff00][n]");
  EXPECT_FALSE(rig.text->HasVisibleText());
  rig.text->CommitToLog();
  EXPECT_EQ(rig.log.Count(), 1) << "tags alone are no message";
  // A voice that does not resolve is kept by name and not played.
  rig.text->SetVoice("missing.ogg", true);
  EXPECT_EQ(rig.text->VoiceFile(), "missing.ogg");
  EXPECT_EQ(rig.host.voices.size(), 1u);
}

TEST(MessageText, TheAreaIsBoundedByTheScreen) {
  TextRig rig;
  // The screen size is set first because SetArea clamps its left, top, right and bottom values
  // against it.
  rig.host.screen_w = 640;
  rig.host.screen_h = 480;
  rig.text->SetArea(-50, -50, 100000, 100000);
  EXPECT_EQ(rig.text->AreaLeft(), 0);
  EXPECT_EQ(rig.text->AreaWidth(), 640);
  EXPECT_EQ(rig.text->AreaHeight(), 480);
  EXPECT_EQ(rig.text->Surface().Width(), 640);
  EXPECT_EQ(rig.text->Surface().Height(), 480);
  rig.text->SetArea(100, 100, 50, 50);
  EXPECT_EQ(rig.text->Surface().Width(), 4) << "an inverted area is an empty one";
}

TEST(MessageText, ASavedPageComesBackAndTypesOnAlike) {
  TextRig a, b;
  // The speed belongs to each rig's host and not to the text object, so both hosts need it for the
  // two pages to type on alike.
  for (TextRig* r : {&a, &b}) {
    r->text->SetFollowsSpeedSetting(true);
    r->host.speed = 10;
  }
  a.text->SetLineStart(12);
  a.text->SetBackgroundColour(0x102030);
  a.text->SetSpeakerName("Mio");
  a.text->ClearMessage();
  a.text->AddText(Sj("[s,20,20]あいう[c,$ff00ff00]えお[n]かき"));
  // Three delays of 10 ms stop in the middle of the text, so the record has to carry the unread
  // rest, with its colour and newline tags, as well as the page.
  Type(*a.text, 30);
  MemoryStream saved;
  RecordWriter out(saved);
  a.text->SaveState(out);
  saved.Seek(0);
  RecordReader in(saved);
  ASSERT_TRUE(b.text->LoadState(in));
  EXPECT_EQ(saved.Position(), saved.Size());
  EXPECT_EQ(b.text->ReadPosition(), a.text->ReadPosition());
  EXPECT_EQ(b.text->TextQueue(), a.text->TextQueue());
  EXPECT_EQ(b.text->SpeakerName(), "Mio");
  EXPECT_EQ(b.text->GlyphWidth(), 20);
  Type(*a.text, 200);
  Type(*b.text, 200);
  // The loops read both surfaces at coordinates taken from the first one, so differing widths must
  // stop the test here.
  ASSERT_EQ(a.text->Surface().Width(), b.text->Surface().Width());
  for (int y = 0; y < a.text->Surface().Height(); ++y)
    for (int x = 0; x < a.text->Surface().Width(); ++x)
      ASSERT_EQ(a.text->Surface().Pixel(x, y), b.text->Surface().Pixel(x, y)) << x << "," << y;
  // A short record changes nothing.
  MemoryStream cut(std::string_view(saved.View()).substr(0, 300));
  RecordReader short_in(cut);
  EXPECT_FALSE(b.text->LoadState(short_in));
}

TEST(MessageText, ATextQueuePastAStr16IsCutAtACharacterBoundary) {
  TextRig rig;
  std::string long_text;
  while (long_text.size() < 70000) long_text += Sj("あ");
  rig.text->ClearMessage();
  const size_t head = rig.text->TextQueue().size();
  // The padding makes the two-byte characters start at an even offset. The limit of 65535 bytes is
  // odd, so it falls inside a character, and a correct cut has to drop back to 65534.
  rig.text->AddText(std::string(head % 2 == 0 ? "" : "a") + long_text);
  MemoryStream saved;
  RecordWriter out(saved);
  rig.text->SaveState(out);
  // The queue's string starts at byte 548 of the record; a change to the fields before it moves
  // this offset.
  saved.Seek(548);
  const std::string text = ReadStr16(saved);
  EXPECT_LE(text.size(), 65535u);
  EXPECT_GE(text.size(), 65534u);
  EXPECT_EQ(text.back(), Sj("あ").back()) << "no half character at the end";
}

}  // namespace
}  // namespace kel
