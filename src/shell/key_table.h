// Keys to the virtual-key codes that configuration files store (key
// bindings, pad assignments): the key's place on the keyboard decides, so a
// binding means the same key on every layout.
#pragma once

namespace kel {

// Virtual-key codes the shell and the screens name.
namespace vk {
inline constexpr int kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17, kMenu = 18,
                     kPause = 19, kEscape = 27, kSpace = 32, kPrior = 33, kNext = 34, kEnd = 35,
                     kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45,
                     kDelete = 46, kF1 = 112, kLShift = 160, kRShift = 161, kLControl = 162,
                     kRControl = 163, kLMenu = 164, kRMenu = 165;
}  // namespace vk

// The virtual-key code of a key (platform scancode), 0 when it has none.
int VirtualKeyOfScancode(int scancode);
// Shift, Ctrl and Alt keys also hold the side-less code (16, 17, 18); 0 for
// other keys.
int GenericVirtualKeyOfScancode(int scancode);
// A key that gives vk (the left one of a pair), 0 when no key does.
int ScancodeOfVirtualKey(int vk);

}  // namespace kel
