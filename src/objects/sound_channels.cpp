#include "objects/sound_channels.h"

#include "objects/object_data.h"

namespace kel {

namespace {

bool InRange(int a, int b, int count) { return a >= 0 && b >= 0 && a < count && b < count; }

// "file(%s)state(%d)vol(%d)type(%d)"; the type is the channel's group.
std::string DescribeChannel(const std::string& name, int state, int volume, int group) {
  return "file(" + name + ")state(" + std::to_string(state) + ")vol(" + std::to_string(volume) +
         ")type(" + std::to_string(group) + ")";
}

}  // namespace

bool StreamChannelSet::Swap(int a, int b) {
  if (!InRange(a, b, Count())) return false;
  Channels.Swap(a, b);
  return true;
}

std::string StreamChannelSet::Describe(int channel) const {
  if (!InRange(channel, channel, Count())) return {};
  return DescribeChannel(Channels.GetFileName(channel), Channels.GetState(channel),
                         Channels.GetVolume(channel), Channels.GetGroup(channel));
}

bool EffectChannelSet::Swap(int a, int b) {
  if (!InRange(a, b, Count())) return false;
  Channels.Swap(a, b);
  return true;
}

std::string EffectChannelSet::Describe(int channel) const {
  if (!InRange(channel, channel, Count())) return {};
  return DescribeChannel(Channels.GetFileName(channel), Channels.GetState(channel),
                         Channels.GetVolume(channel), Channels.Record(channel).group);
}

TSSound* StreamChannelsOf(const TKelObjectDataCustom& object) {
  const auto* o = dynamic_cast<const TKelObjectDataSound*>(&object);
  const auto* set = o ? dynamic_cast<const StreamChannelSet*>(o->Channels) : nullptr;
  return set ? &set->Channels : nullptr;
}

TDSound* EffectChannelsOf(const TKelObjectDataCustom& object) {
  const auto* o = dynamic_cast<const TKelObjectDataDirectSound*>(&object);
  const auto* set = o ? dynamic_cast<const EffectChannelSet*>(o->Channels) : nullptr;
  return set ? &set->Channels : nullptr;
}

}  // namespace kel
