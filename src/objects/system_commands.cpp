// sys: the system object's commands reach the interpreter and the shell:
// requests for the system screens (acted on by the shell after the tick),
// the run mode, the masks of the per-frame passes, the action locks, the
// layout names of the system screens, the texts stored with saves, and the
// display settings. An unknown command is reported here as well.
#include <array>
#include <cstdio>
#include <string>

#include "objects/command_sets.h"
#include "objects/objects_messages.h"
#include "script/command_groups.h"
#include "script/error_log.h"
#include "script/text_utils.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

template <uint8_t Code>
void Request(TKelScript& s, const TWordBuf&, Obj&) {
  s.Request = Code;
}

// c[,page]: the configuration, on its volume or voice page when named.
void Config(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string page = ArgText(s, w, 1);
  if (text::EqualsNoCase(page, "volume"))
    s.Request = 15;
  else if (text::EqualsNoCase(page, "voice"))
    s.Request = 16;
  else
    s.Request = 11;
}

// r: the game starts anew at "@@reset" of its start file. Every object is
// freed (and the predeclared ones made again): the interpreter offers the
// command to no further object in scope.
void Reset(TKelScript& s, const TWordBuf&, Obj&) { s.ResetGame(); }

void RunMode(TKelScript& s, const TWordBuf& w, Obj&) {
  if (!HasArg(w, 1)) {
    s.SetResultInt(s.RunMode);
    return;
  }
  const int32_t mode = ArgInt(s, w, 1);
  if (mode == 0)
    s.StopModes();
  else if (mode >= 1 && mode <= 5)
    s.RunMode = static_cast<uint8_t>(mode);
}

void Skipping(TKelScript& s, const TWordBuf&, Obj&) {
  s.SetResultInt(s.FastMode || s.InFastRunMode() ? 1 : 0);
}

void SceneSkip(TKelScript& s, const TWordBuf& w, Obj&) {
  s.SceneSkipEnabled = ArgInt(s, w, 1) != 0 ? 1 : 0;
  if (s.RunMode == 4 || s.RunMode == 5) s.StopModes();
}

void LinesPerTick(TKelScript& s, const TWordBuf& w, Obj&) {
  const int32_t n = ArgInt(s, w, 1);
  s.LinesPerTick = n <= 0 ? TKelScript::kDefaultLinesPerTick : n;
}

int32_t MaskArg(TKelScript& s, const TWordBuf& w) { return HasArg(w, 1) ? ArgInt(s, w, 1) : -1; }

void LockMask(TKelScript& s, const TWordBuf& w, Obj&) {
  s.ActionLockMask = static_cast<uint32_t>(MaskArg(s, w));
}
void InputMask(TKelScript& s, const TWordBuf& w, Obj&) { s.InputMask = MaskArg(s, w); }
void OutputMask(TKelScript& s, const TWordBuf& w, Obj&) { s.OutputMask = MaskArg(s, w); }

// sm[,flag]: the screen mode toggles after the tick when flag differs from
// it; without a flag, ResultInt := the screen mode.
void ScreenMode(TKelScript& s, const TWordBuf& w, Obj&) {
  const int32_t full = s.Context().storage.settings.active.FullScreen;
  if (!HasArg(w, 1)) {
    s.SetResultInt(full);
    return;
  }
  if (ArgInt(s, w, 1) != full) s.Request = 5;
}

void Interlace(TKelScript& s, const TWordBuf& w, Obj&) {
  int32_t& interlace = s.Context().storage.settings.active.Interlace;
  if (!HasArg(w, 1)) {
    s.SetResultInt(interlace);
    return;
  }
  if (ArgInt(s, w, 1) != interlace) interlace = interlace != 0 ? 0 : 1;
}

// The text outside square brackets (they nest; an unbalanced "]" drops what
// follows), a double-byte character counting as one.
std::string WithoutBrackets(std::string_view text) {
  std::string out;
  int depth = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = text::CharLength(text, i);
    if (n == 1 && text[i] == '[') {
      ++depth;
    } else if (n == 1 && text[i] == ']') {
      --depth;
    } else if (depth == 0) {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

void SaveTexts(TKelScript& s, const TWordBuf& w, Obj&) {
  for (int i = 0; i < 4; ++i) s.SaveTexts[static_cast<size_t>(i)] = WithoutBrackets(ArgText(s, w, i + 1));
}

template <int Slot>
void LayoutName(TKelScript& s, const TWordBuf& w, Obj&) {
  s.ScreenLabels[Slot] = ArgText(s, w, 1);
}

void SceneReturn(TKelScript& s, const TWordBuf& w, Obj&) {
  s.SceneReturnLabel = LabelArgument(s, w.Word(1));
}

void Version(TKelScript& s, const TWordBuf& w, Obj&) { s.VersionText = ArgText(s, w, 1); }

// 32 upper-case hexadecimal digits from a new identifier: its 16 bytes as
// four words, each mixed by 31 rounds of shifts and exclusive ors.
void Identifier(TKelScript& s, const TWordBuf&, Obj&) {
  const std::array<uint8_t, 16> id = s.NewIdentifier();
  std::string out;
  for (int k = 0; k < 4; ++k) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= uint32_t{id[static_cast<size_t>(k * 4 + b)]} << (8 * b);
    for (int round = 0; round < 31; ++round) {
      v ^= v << 13;
      v ^= v >> 17;
      v ^= v << 5;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", v);
    out += hex;
  }
  s.SetResultStr(std::move(out));
}

bool Unknown(TKelScript& s, int32_t, const TWordBuf& w, Obj&) {
  s.ReportError(objects_text::UndefinedSystemCommand() + std::string(w.Word(0)));
  return false;
}

constexpr ObjectCommand kSystemTable[] = {
    {"e", Request<1>},       {"h", Request<4>},          {"l", Request<10>},
    {"s", Request<9>},       {"m", Request<3>},          {"qs", Request<12>},
    {"ql", Request<13>},     {"c", Config},              {"r", Reset},
    {"p", RunMode},          {"skp", Skipping},          {"sskp", SceneSkip},
    {"run", LinesPerTick},   {"lk", LockMask},           {"in", InputMask},
    {"out", OutputMask},     {"sm", ScreenMode},         {"il", Interlace},
    {"n", SaveTexts},        {"lf", LayoutName<0>},      {"sf", LayoutName<1>},
    {"mf", LayoutName<2>},   {"hf", LayoutName<3>},      {"sret", SceneReturn},
    {"v", Version},          {"id", Identifier},
};

}  // namespace

const ObjectCommandSet kSystemCommandSet{kSystemTable, Unknown};

}  // namespace kel
