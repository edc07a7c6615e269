/*
 * Fills the sound cache: the key's extension picks the reader, the wanted byte range of the stream
 * is fed to it, and the PCM comes back as a new object, or null when the extension is unknown or
 * the reader refuses the bytes.
 */
#include "audio/wave_data_manager.h"

#include <algorithm>

#include "audio/wave_data.h"
#include "text/cp932.h"

namespace kel {

std::unique_ptr<MemoryStream> TWaveDataManager::LoadItem(MemoryStream* stream, int32_t length,
                                                         const std::string& key) {
  if (!stream) return nullptr;
  const bool wav = text::EndsWithNoCase(key, ".wav");
  const bool ogg = text::EndsWithNoCase(key, ".ogg");
  if (!wav && !ogg) return nullptr;
  const size_t start = stream->Position();
  const size_t available = stream->Remaining();
  // A length beyond the end is cut: 500 asked with 300 left gives 300.
  const size_t n =
      length > 0 ? std::min<size_t>(static_cast<size_t>(length), available) : available;
  // The whole stream is used as it is; a part of it is copied out.
  MemoryStream part;
  const bool whole = start == 0 && n == stream->Size();
  if (!whole)
    part = MemoryStream(std::vector<uint8_t>(stream->Data() + start, stream->Data() + start + n));
  // Only a reference, so part has to live as long as bytes is used.
  const MemoryStream& bytes = whole ? *stream : part;
  std::optional<MemoryStream> pcm;
  if (wav) {
    pcm = ReadRiffWave(bytes);
  } else {
    std::string error;
    pcm = DecodeOggToPcm(bytes, &error);
  }
  stream->Seek(start);
  if (!pcm) return nullptr;
  return std::make_unique<MemoryStream>(std::move(*pcm));
}

}  // namespace kel
