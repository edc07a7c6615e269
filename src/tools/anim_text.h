// The readable text form of an animation file, written by `kel anim dump` and
// compiled by `kel anim build` (the README describes it). One statement per
// line, '#' starts a comment:
//
//   name "face"                          the animation's own name
//   size 640 480                         declared width and height
//   image "ImgDat0" "face_img0.png"      an image entry from a file (kind
//   sound "SndDat0" "voice.ogg" kind=1   from the extension unless given)
//   motion "normal"                      a motion; the layers below are its
//   layer "body"                         a layer; the keys below are its
//   key time=0 draw=image src=0,0,64,64 dst=10,20,74,84 control=jump param=0
//
// Texts are UTF-8 in the description and CP932 in the file; a byte that has
// no UTF-8 form is written \xHH, and \" and \\ stand for themselves. A key
// starts cleared (time = its index x 1000, multiply 0xFFFFFF, opacity 255,
// everything else 0) and its fields are set by name, so a dump lists only
// what differs from a cleared key and builds back to the same bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/anim_file.h"

namespace kel::anim {

// Reads the file a description names (relative to the description); none
// when it cannot be read.
using DescriptionFileReader = std::function<std::optional<std::vector<uint8_t>>(const std::string&)>;

struct DescriptionResult {
  AnimFile file;                            // entries point into `owned`
  std::list<std::vector<uint8_t>> owned;    // the bytes of the named files
  std::vector<std::string> warnings;        // what the player will not use
  std::string error;                        // "LINE: reason"; empty on success
  bool ok() const { return error.empty(); }
};

DescriptionResult ParseDescription(std::string_view text, const DescriptionFileReader& read);

// The description of f; image i and sound i are named by the file names
// given (written beside the description by the caller).
std::string FormatDescription(const AnimFile& f, std::span<const std::string> imageFiles,
                              std::span<const std::string> soundFiles);

// The file name `kel anim dump` gives image or sound i of an animation whose
// file is named stem: stem + "_img0.png", stem + "_snd0.ogg" and so on (".bin"
// for a kind no decoder takes).
std::string EntryFileName(std::string_view stem, bool sound, size_t index, uint8_t kind);

}  // namespace kel::anim
