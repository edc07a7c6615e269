// A script object: its name, kind and group, and the virtual operations the
// manager's passes and the saved games call, in their fixed slot order. One
// class per kind; the kind selects the command set and the group the passes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "objects/file_io.h"
#include "objects/object_environment.h"
#include "objects/object_kinds.h"
#include "storage/record_io.h"

namespace kel {

// The second comma-separated piece of an object name as an integer; 0 when it
// is missing or not a number ("snd,3" gives 3).
int ChannelOfName(std::string_view name);

class TKelObjectDataCustom {
 public:
  TKelObjectDataCustom(std::string name, uint8_t kind);
  virtual ~TKelObjectDataCustom() = default;
  TKelObjectDataCustom(const TKelObjectDataCustom&) = delete;
  TKelObjectDataCustom& operator=(const TKelObjectDataCustom&) = delete;

  // Slot 0: offsets to 0.
  virtual void Reset();
  // Slot 1: a state text for diagnostics.
  virtual std::string Describe() const;
  // Slots 2 and 3: the object's part of its saved record (after its name),
  // through one Sync per record. LoadState answers false on data it cannot
  // read.
  virtual bool SaveState(RecordWriter& out) const;
  virtual bool LoadState(RecordReader& in);
  // Slots 4 to 9: the per-frame passes.
  virtual void Update(int32_t inputMask, int32_t elapsed);
  virtual void Draw(int32_t outputMask, bool drawOverlays);
  virtual void MouseMove(int32_t inputMask, int32_t x, int32_t y);
  virtual bool HitTest(int32_t inputMask, int32_t& x, int32_t& y);
  virtual void ApplySkipState();
  virtual void RecordSkipState();

  // Exchanges what this object owns with other, an object of the same kind;
  // the names stay. False for kinds without such contents.
  virtual bool SwapContent(TKelObjectDataCustom& other);
  // The channel family a sound object stands for; null for other kinds.
  virtual ObjectSoundChannels* SoundChannels() { return nullptr; }

  int32_t OffsetX = 0;  // camera offset, copied in before each Update
  int32_t OffsetY = 0;
  const std::string Name;
  const uint8_t Kind;
  const uint8_t Group;
  const int32_t NameHash;
};

// Image, message and button objects (and their system forms): an owned layer.
// Layers at depth 1000 and above are fixed to the screen (drawn at offset 0)
// and are drawn only with the overlays.
class TKelLayerObject : public TKelObjectDataCustom {
 public:
  static constexpr float kOverlayDepth = 1000.0f;

  TKelLayerObject(std::string name, uint8_t kind, std::unique_ptr<ObjectLayer> layer);

  void Reset() override;
  std::string Describe() const override;
  bool SaveState(RecordWriter& out) const override;
  bool LoadState(RecordReader& in) override;
  void Update(int32_t inputMask, int32_t elapsed) override;
  void Draw(int32_t outputMask, bool drawOverlays) override;
  void MouseMove(int32_t inputMask, int32_t x, int32_t y) override;
  void ApplySkipState() override;
  void RecordSkipState() override;
  bool SwapContent(TKelObjectDataCustom& other) override;

  // Null until the graphics layers are provided.
  std::unique_ptr<ObjectLayer> Layer;
};

class TKelObjectDataImage : public TKelLayerObject {
 public:
  TKelObjectDataImage(std::string name, std::unique_ptr<ObjectLayer> layer)
      : TKelLayerObject(std::move(name), kKindImage, std::move(layer)) {}

 protected:
  TKelObjectDataImage(std::string name, uint8_t kind, std::unique_ptr<ObjectLayer> layer)
      : TKelLayerObject(std::move(name), kind, std::move(layer)) {}
};

class TKelObjectDataSysImage final : public TKelObjectDataImage {
 public:
  TKelObjectDataSysImage(std::string name, std::unique_ptr<ObjectLayer> layer)
      : TKelObjectDataImage(std::move(name), kKindSysImage, std::move(layer)) {}
};

class TKelObjectDataMessage final : public TKelLayerObject {
 public:
  TKelObjectDataMessage(std::string name, std::unique_ptr<ObjectLayer> layer)
      : TKelLayerObject(std::move(name), kKindMessage, std::move(layer)) {}
  bool HitTest(int32_t inputMask, int32_t& x, int32_t& y) override;
};

class TKelObjectDataButton : public TKelLayerObject {
 public:
  TKelObjectDataButton(std::string name, std::unique_ptr<ObjectLayer> layer)
      : TKelLayerObject(std::move(name), kKindButton, std::move(layer)) {}
  bool HitTest(int32_t inputMask, int32_t& x, int32_t& y) override;

 protected:
  TKelObjectDataButton(std::string name, uint8_t kind, std::unique_ptr<ObjectLayer> layer)
      : TKelLayerObject(std::move(name), kind, std::move(layer)) {}
};

class TKelObjectDataSysButton final : public TKelObjectDataButton {
 public:
  TKelObjectDataSysButton(std::string name, std::unique_ptr<ObjectLayer> layer)
      : TKelObjectDataButton(std::move(name), kKindSysButton, std::move(layer)) {}
};

// Stream (snd) and buffered (dsnd) sound objects stand for the channel
// ChannelOfName(Name) of their family; the channels belong to the audio
// subsystem.
class TKelObjectDataSoundBase : public TKelObjectDataCustom {
 public:
  // Null channels: the family of a game without sound (NoSoundChannels).
  TKelObjectDataSoundBase(std::string name, uint8_t kind, ObjectSoundChannels* channels);
  std::string Describe() const override;
  bool SwapContent(TKelObjectDataCustom& other) override;
  ObjectSoundChannels* SoundChannels() override { return &Channels; }

  ObjectSoundChannels& Channels;
};

// The channel family without channels (ObjectSoundChannels' neutral answers).
ObjectSoundChannels& NoSoundChannels();

class TKelObjectDataSound final : public TKelObjectDataSoundBase {
 public:
  TKelObjectDataSound(std::string name, ObjectSoundChannels* channels)
      : TKelObjectDataSoundBase(std::move(name), kKindSound, channels) {}
};

class TKelObjectDataDirectSound final : public TKelObjectDataSoundBase {
 public:
  TKelObjectDataDirectSound(std::string name, ObjectSoundChannels* channels)
      : TKelObjectDataSoundBase(std::move(name), kKindDirectSound, channels) {}
};

// file: an owned read-only text file. Its saved record is the file name.
class TKelObjectDataFile final : public TKelObjectDataCustom {
 public:
  // files: where a loaded game's file is read again (null: nowhere).
  TKelObjectDataFile(std::string name, GameFiles* files);
  void Reset() override;
  std::string Describe() const override;
  bool SaveState(RecordWriter& out) const override;
  bool LoadState(RecordReader& in) override;
  bool SwapContent(TKelObjectDataCustom& other) override;

  std::unique_ptr<TFileIOLib> File;

 private:
  GameFiles* files_;
};

// The kinds that hold nothing of their own: handles to an engine service.
template <uint8_t K>
class TKelServiceObject final : public TKelObjectDataCustom {
 public:
  explicit TKelServiceObject(std::string name) : TKelObjectDataCustom(std::move(name), K) {}
};

// The kinds that stand for one service the environment gives (null when the
// engine runs without it: their commands then do nothing).
template <uint8_t K, class S>
class TKelHandleObject final : public TKelObjectDataCustom {
 public:
  TKelHandleObject(std::string name, S* service)
      : TKelObjectDataCustom(std::move(name), K), Service(service) {}

  S* const Service;
};

using TKelObjectDataSystem = TKelServiceObject<kKindSystem>;
using TKelObjectDataGameData = TKelServiceObject<kKindGameData>;
using TKelObjectDataSystemData = TKelServiceObject<kKindSystemData>;
using TKelObjectDataEffect = TKelHandleObject<kKindEffect, TKelGraphic>;
using TKelObjectDataSysCursor = TKelHandleObject<kKindSysCursor, TImageLib>;
using TKelObjectDataCursor = TKelHandleObject<kKindCursor, TImageLib>;
using TKelObjectDataLog = TKelServiceObject<kKindLog>;
using TKelObjectDataCamera = TKelHandleObject<kKindCamera, TCamera>;
using TKelObjectDataReplace = TKelServiceObject<kKindReplace>;
using TKelObjectDataPath = TKelServiceObject<kKindPath>;
using TKelObjectDataDirectShow = TKelServiceObject<kKindDirectShow>;
using TKelObjectDataTCP = TKelServiceObject<kKindTcp>;
using TKelObjectDataDialog = TKelServiceObject<kKindDialog>;
using TKelObjectDataSkipLog = TKelServiceObject<kKindSkipLog>;
using TKelObjectDataFileLog = TKelServiceObject<kKindFileLog>;
using TKelObjectMath = TKelServiceObject<kKindMath>;
using TKelObjectDataExtend = TKelServiceObject<kKindExtend>;

// The factory: a new object of the type name (any case) under objectName, or
// null for an unknown type name.
std::unique_ptr<TKelObjectDataCustom> CreateKelObject(std::string_view typeName,
                                                      std::string objectName,
                                                      const ObjectEnvironment& env);

}  // namespace kel
