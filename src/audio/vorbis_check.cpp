#include "audio/vorbis_check.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace kel {

namespace {

// Sets up a decoder from a stream's three header packets on a scratch
// state of its own. False only when the headers read but the set-up fails.
bool HeadersDecodable(std::vector<ogg_packet>& headers) {
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_info_init(&vi);
  vorbis_comment_init(&vc);
  bool read = true;
  for (ogg_packet& p : headers)
    if (vorbis_synthesis_headerin(&vi, &vc, &p) != 0) read = false;
  bool ok = true;
  if (read) {
    vorbis_dsp_state vd;
    if (vorbis_synthesis_init(&vd, &vi) == 0)
      vorbis_dsp_clear(&vd);
    else
      ok = false;
  }
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return ok;
}

}  // namespace

bool VorbisStreamsDecodable(std::span<const uint8_t> file) {
  struct Stream {
    ogg_stream_state state;
    std::vector<std::vector<uint8_t>> bytes;  // the header packets' bytes
    std::vector<ogg_packet> packets;
    bool checked = false;
  };
  // Takes one page; false once a stream is found that cannot be set up.
  auto takePage = [](std::map<int, Stream>& streams, ogg_page& page) {
    const int serial = ogg_page_serialno(&page);
    auto it = streams.find(serial);
    if (ogg_page_bos(&page)) {
      if (it != streams.end()) {
        ogg_stream_clear(&it->second.state);
        streams.erase(it);
      }
      it = streams.emplace(serial, Stream{}).first;
      ogg_stream_init(&it->second.state, serial);
    }
    if (it == streams.end() || it->second.checked) return true;
    Stream& s = it->second;
    ogg_stream_pagein(&s.state, &page);
    ogg_packet p;
    while (s.packets.size() < 3 && ogg_stream_packetout(&s.state, &p) == 1) {
      // Packets point into the stream state; keep copies.
      s.bytes.emplace_back(p.packet, p.packet + p.bytes);
      s.packets.push_back(p);
    }
    if (s.packets.size() < 3) return true;
    for (size_t i = 0; i < 3; ++i) s.packets[i].packet = s.bytes[i].data();
    s.checked = true;
    return HeadersDecodable(s.packets);
  };
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  std::map<int, Stream> streams;
  bool decodable = true;
  // The file is fed in pieces, so a long file is not copied whole.
  constexpr size_t kPiece = 0x10000;
  for (size_t at = 0; decodable && at < file.size(); at += kPiece) {
    const size_t n = std::min(kPiece, file.size() - at);
    char* buf = ogg_sync_buffer(&sync, static_cast<long>(n));
    if (!buf) break;
    std::memcpy(buf, file.data() + at, n);
    ogg_sync_wrote(&sync, static_cast<long>(n));
    ogg_page page;
    for (int got; decodable && (got = ogg_sync_pageout(&sync, &page)) != 0;)
      if (got > 0) decodable = takePage(streams, page);
  }
  for (auto& [serial, s] : streams) ogg_stream_clear(&s.state);
  ogg_sync_clear(&sync);
  return decodable;
}

}  // namespace kel
