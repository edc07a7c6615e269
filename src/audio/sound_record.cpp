/*
 * Shortens sound names to what the records' name field accepts.
 */
#include "audio/sound_record.h"

namespace kel {

std::string RecordName(std::string_view name) { return std::string(ShortStringText(name, 127)); }

}  // namespace kel
