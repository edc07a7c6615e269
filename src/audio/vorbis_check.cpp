#include "audio/vorbis_check.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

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
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  if (!file.empty()) {
    char* buf = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    if (buf) {
      std::memcpy(buf, file.data(), file.size());
      ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    }
  }
  struct Stream {
    ogg_stream_state state;
    std::vector<std::vector<uint8_t>> bytes;  // the header packets' bytes
    std::vector<ogg_packet> packets;
    bool checked = false;
  };
  std::map<int, Stream> streams;
  bool decodable = true;
  ogg_page page;
  while (decodable) {
    const int got = ogg_sync_pageout(&sync, &page);
    if (got == 0) break;
    if (got < 0) continue;  // bytes skipped before a page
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
    if (it == streams.end() || it->second.checked) continue;
    Stream& s = it->second;
    ogg_stream_pagein(&s.state, &page);
    ogg_packet p;
    while (s.packets.size() < 3 && ogg_stream_packetout(&s.state, &p) == 1) {
      // Packets point into the stream state; keep copies.
      s.bytes.emplace_back(p.packet, p.packet + p.bytes);
      s.packets.push_back(p);
    }
    if (s.packets.size() == 3) {
      for (size_t i = 0; i < 3; ++i) s.packets[i].packet = s.bytes[i].data();
      decodable = HeadersDecodable(s.packets);
      s.checked = true;
    }
  }
  for (auto& [serial, s] : streams) ogg_stream_clear(&s.state);
  ogg_sync_clear(&sync);
  return decodable;
}

}  // namespace kel
