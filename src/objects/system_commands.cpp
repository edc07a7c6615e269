// The system object (sys): its commands reach the interpreter and the shell.
// Built so far: the requests for the system screens, the quick save and load
// and the configuration (the shell acts on them after the tick), and the
// four texts stored with every save. The other commands are known by name.
#include "objects/command_sets.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

template <uint8_t kRequest>
void Request(TKelScript& s, const TWordBuf&, Obj&) {
  s.Request = kRequest;
}

// Configuration: on its volume or voice page when the argument says so.
void Configure(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string page = HasArg(w, 1) ? ArgText(s, w, 1) : std::string();
  s.Request = text::EqualsNoCase(page, "volume") ? 15 : text::EqualsNoCase(page, "voice") ? 16 : 11;
}

// The text without its parts in square brackets (tags): "[" and "]" move a
// depth counter and are dropped; a character is kept only at depth 0, so an
// unbalanced "]" drops the rest.
std::string WithoutBrackets(std::string_view t) {
  std::string out;
  int depth = 0;
  for (size_t i = 0; i < t.size();) {
    const size_t n = text::CharLength(t, i);
    if (n == 1 && t[i] == '[') {
      ++depth;
    } else if (n == 1 && t[i] == ']') {
      --depth;
    } else if (depth == 0) {
      out.append(t.substr(i, n));
    }
    i += n;
  }
  return out;
}

void SaveTexts(TKelScript& s, const TWordBuf& w, Obj&) {
  for (int i = 0; i < 4; ++i)
    s.SaveTexts[static_cast<size_t>(i)] = WithoutBrackets(ArgText(s, w, i + 1));
}

constexpr ObjectCommand kSystemCommands[] = {
    {"e", Request<1>},  {"h", Request<4>},   {"l", Request<10>}, {"s", Request<9>},
    {"m", Request<3>},  {"qs", Request<12>}, {"ql", Request<13>}, {"c", Configure},
    {"r"},              {"p"},               {"skp"},            {"sskp"},
    {"run"},            {"lk"},              {"in"},             {"out"},
    {"sm"},             {"il"},              {"n", SaveTexts},   {"lf"},
    {"sf"},             {"mf"},              {"hf"},             {"sret"},
    {"v"},              {"id"}};

}  // namespace

const ObjectCommandSet kSystemCommandSet{kSystemCommands};

}  // namespace kel
