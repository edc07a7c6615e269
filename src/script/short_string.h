// Fixed short-string fields of saved records: one length byte, then up to
// capacity bytes, the unused rest written as zeros.
#pragma once
#include <string>
#include <string_view>

#include "storage/memory_stream.h"

namespace kel {

// text cut to at most capacity bytes on a character boundary.
std::string_view ShortStringText(std::string_view text, size_t capacity);

// Writes 1 + capacity bytes (capacity at most 255).
void WriteShortString(MemoryStream& stream, std::string_view text, size_t capacity);

// Reads 1 + capacity bytes; a stored length above capacity is held to it.
// False (position unchanged) when the stream is short.
bool ReadShortString(MemoryStream& stream, size_t capacity, std::string& text);

}  // namespace kel
