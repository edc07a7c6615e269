// The commands of the kinds whose command sets are not built yet, by name
// only: the interpreter reports each of them as known but not built, and any
// other command sent to these kinds as undefined. Building a kind's commands
// moves its set from here into the family's own source (see command_sets.h).
#include "objects/command_sets.h"

namespace kel {

namespace {

constexpr ObjectCommand kButton[] = {
    {"i"},  {"l"},  {"e"},   {"d"},   {"p"},   {"a"},   {"mm"}, {"alg"}, {"m"},  {"sc"},
    {"dc"}, {"ss"}, {"ds"},  {"in"},  {"out"}, {"ge"},  {"gf"}, {"gm"},  {"t"},  {"o"},
    {"n"},  {"oc"}, {"orc"}, {"orb"}, {"opc"}, {"opr"}, {"cc"}, {"ts"},  {"ls"}, {"ns"},
    {"bg"}, {"gp"}, {"ev"},  {"ui"},  {"us"},  {"ck"},  {"lk"}};
constexpr ObjectCommand kSysButton[] = {
    {"i"},  {"l"},  {"e"},  {"d"},  {"p"},   {"a"},   {"mm"},  {"alg"}, {"m"},
    {"sc"}, {"dc"}, {"ss"}, {"ds"}, {"in"},  {"out"}, {"ge"},  {"gf"},  {"gm"},
    {"t"},  {"o"},  {"n"},  {"oc"}, {"orc"}, {"orb"}, {"opc"}, {"opr"}, {"cc"},
    {"ts"}, {"ls"}, {"ns"}, {"bg"}, {"gp"},  {"ui"},  {"us"},  {"lc"}};

}  // namespace

const ObjectCommandSet kButtonCommandSet{kButton};
const ObjectCommandSet kSysButtonCommandSet{kSysButton};

}  // namespace kel
