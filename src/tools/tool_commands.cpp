/*
 * Builds the command-line tree of the author tools and ties each runnable command to the function
 * that does its work. Parsing itself runs no tool: CLI11 writes the arguments into one shared set
 * of options, and the callback of the parsed command stores a closure in action. Calling action
 * afterwards runs the tool and yields its exit status. The closure reads the options when it is
 * called, not when it is made, so it sees the parsed values.
 */
#include "tools/tool_commands.h"

#include <iostream>
#include <memory>
#include <string>

#include "tools/anim_tools.h"
#include "tools/new_game.h"
#include "tools/pack_tools.h"

namespace kel {

namespace {

// Options parsed by CLI11 live as long as the app.
struct ToolOptions {
  // Commands share these fields: pack serves unpack, ls and verify, out serves pack and anim
  // build, dir serves unpack and anim dump.
  std::string src, out, pack, dir, game, desc, anim;
  tools::PackFlags flags;
  bool longForm = false;
};

}  // namespace

void RegisterToolCommands(CLI::App& app, std::function<int()>& action) {
  // CLI11 keeps references to these fields, so they must outlive this function. The pointer copies
  // in the callbacks keep them alive, and the copy inside action does so even once the app is
  // gone.
  auto o = std::make_shared<ToolOptions>();

  auto* pack = app.add_subcommand("pack", "pack a folder into a .pack archive");
  pack->add_option("SRC_DIR", o->src, "folder whose files become the members")->required();
  pack->add_option("OUT", o->out, "the .pack file to write")->required();
  pack->add_flag("--hash", o->flags.hash, "also write the .hash index beside it");
  pack->add_flag("--compress", o->flags.compress, "pack members where that makes them smaller");
  pack->add_flag("--scramble", o->flags.scramble, "scramble the members");
  // action is captured by reference, so the caller's object must still exist when the app parses.
  pack->callback([o, &action] {
    action = [o] { return tools::RunPack(o->src, o->out, o->flags, std::cerr); };
  });

  auto* unpack = app.add_subcommand("unpack", "write every member of a pack into a folder");
  unpack->add_option("PACK", o->pack, "the .pack file")->required();
  unpack->add_option("DIR", o->dir, "the folder to write into")->required();
  unpack->callback([o, &action] {
    action = [o] { return tools::RunUnpack(o->pack, o->dir, std::cout, std::cerr); };
  });

  auto* ls = app.add_subcommand("ls", "list the members of a pack");
  ls->add_option("PACK", o->pack, "the .pack file")->required();
  ls->add_flag("-l,--long", o->longForm, "also show stored and plain sizes and flags");
  ls->callback([o, &action] {
    action = [o] { return tools::RunLs(o->pack, o->longForm, std::cout, std::cerr); };
  });

  auto* verify = app.add_subcommand("verify", "check every member of a pack");
  verify->add_option("PACK", o->pack, "the .pack file")->required();
  verify->callback([o, &action] {
    action = [o] { return tools::RunVerify(o->pack, std::cout, std::cerr); };
  });

  auto* anim = app.add_subcommand("anim", "build animation files and show what they hold");
  anim->require_subcommand(1);
  auto* build = anim->add_subcommand("build", "compile a text description into an abmp10 file");
  build->add_option("DESC", o->desc, "the description (.txt); files it names are read beside it")
      ->required();
  build->add_option("OUT", o->out, "the .b file to write")->required();
  build->callback([o, &action] {
    action = [o] { return tools::RunAnimBuild(o->desc, o->out, std::cerr); };
  });
  auto* dump = anim->add_subcommand("dump", "print an animation file (abmp10 or ABMP7) as a description");
  dump->add_option("FILE", o->anim, "the .b file")->required();
  // Not required: without DIR the field stays empty and RunAnimDump receives it that way.
  dump->add_option("DIR", o->dir,
                   "also write the description and its images and sounds into this folder");
  dump->callback([o, &action] {
    action = [o] { return tools::RunAnimDump(o->anim, o->dir, std::cout, std::cerr); };
  });

  auto* newGame = app.add_subcommand("new", "write a minimal game folder to start from");
  newGame->add_option("GAME_DIR", o->game, "the folder to create")->required();
  newGame->callback([o, &action] {
    action = [o] { return tools::RunNew(o->game, std::cerr); };
  });
}

}  // namespace kel
