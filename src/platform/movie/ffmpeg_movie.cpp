/*
 * Plays a movie file through FFmpeg: pictures come out as 32-bit pixels at a chosen size, sound as
 * 44100 Hz stereo 16-bit samples. NextPicture and ReadAudio each pull from their own decoder, but
 * both draw on one demuxer, so a packet read for one stream that belongs to the other waits in
 * that stream's queue. Open must succeed first; Close undoes it from any stage, and Seek empties
 * queues and decoders and then skips forward to the exact time. Times are microseconds counted
 * from the start of the picture stream, and sound is aligned to them.
 */
#include "platform/movie/ffmpeg_movie.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace kel::platform {

namespace {

constexpr int kIoBufferSize = 64 * 1024;
// Limit for each side of a picture, in the stream's header, in decoded frames and in the output
// size.
constexpr int kMaxSide = 8192;
constexpr int kOutRate = 44100;
// Packets held for the other stream while one is being read ahead: beyond
// this the file interleaves too badly (or one stream is not read at all) and
// the oldest sound is dropped, or the sound waits for the pictures.
constexpr size_t kMaxQueuedBytes = size_t{64} << 20;
// Packets in a row that a decoder refuses before the stream counts as
// undecodable.
constexpr int kMaxBadPackets = 256;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Owns the packets it holds: Pop passes ownership to the caller, Clear frees the rest. There is no
// destructor, so Clear has to run before the queue goes away; Close does that.
struct PacketQueue {
  std::deque<AVPacket*> packets;
  size_t bytes = 0;

  void Push(AVPacket* p) {
    // Push and Pop must count the same way, or bytes would drift away from the packets really
    // held.
    bytes += static_cast<size_t>(std::max(p->size, 0));
    packets.push_back(p);
  }
  AVPacket* Pop() {
    if (packets.empty()) return nullptr;
    AVPacket* p = packets.front();
    packets.pop_front();
    bytes -= static_cast<size_t>(std::max(p->size, 0));
    return p;
  }
  void Clear() {
    for (AVPacket* p : packets) av_packet_free(&p);
    packets.clear();
    bytes = 0;
  }
};

class FfmpegMovieDecoder final : public MovieDecoder {
 public:
  explicit FfmpegMovieDecoder(const FfmpegMovieOptions& options) : options_(options) {}
  ~FfmpegMovieDecoder() override { Close(); }

  bool Open(std::unique_ptr<ReadableFile> file, std::string* error) override;
  void Close() override;
  bool IsOpen() const override { return fmt_ != nullptr; }
  const MovieInfo& Info() const override { return info_; }
  bool SetOutputSize(int width, int height) override;
  int OutputWidth() const override { return outWidth_; }
  int OutputHeight() const override { return outHeight_; }
  Result NextPicture(uint32_t* pixels, int stride, int64_t* timeUs) override;
  size_t ReadAudio(int16_t* samples, size_t frames) override;
  // A movie without sound has ended from the start. Otherwise the decoder must be finished and the
  // samples still waiting in pcm_ must have been read.
  bool AudioEnded() const override { return audioIndex_ < 0 || (audioDone_ && pcmHead_ >= pcm_.size()); }
  bool Seek(int64_t timeUs) override;
  const std::string& Error() const override { return error_; }

 private:
  static int ReadIo(void* opaque, uint8_t* buf, int size);
  static int64_t SeekIo(void* opaque, int64_t offset, int whence);
  // Takes the place of FFmpeg's own opener, so a container that names another file gets an error
  // for it.
  static int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
  }

  bool Fail(std::string why, std::string* error);
  bool OpenVideo(std::string* error);
  void OpenAudio();
  // Reads one packet into the queue of its stream; false at the end of the
  // file (or a read error, which ends it too).
  bool DemuxOne();
  // Null means either that the file has ended or, for sound, that too many picture packets are
  // waiting; demuxEnded_ tells the two apart.
  AVPacket* NextPacket(PacketQueue& queue, const PacketQueue& other);
  // A decoded picture into frame_, or kEnd / kError.
  Result DecodePicture();
  bool Convert(const AVFrame* frame, uint32_t* pixels, int stride);
  int64_t PictureTime(const AVFrame* frame);
  // Decodes sound until at least frames frames are waiting or it ends.
  void DecodeAudio(size_t frames);
  void AppendAudio(const AVFrame* frame);
  // The resampler for frame's format, rate and channels, made afresh when
  // they differ from the last frame's; false when there can be none.
  bool ResamplerFor(const AVFrame* frame);
  // Appends up to capacity frames the resampler gives for in (nullptr:
  // what it still holds).
  void Resample(const uint8_t** in, int inFrames, int capacity);
  void ResetStreams();

  FfmpegMovieOptions options_;
  MovieInfo info_;
  std::string error_;
  int outWidth_ = 0, outHeight_ = 0;

  std::unique_ptr<ReadableFile> file_;
  // Read position inside file_, which is read by offset and keeps none for us; ReadIo and SeekIo
  // share it.
  uint64_t ioPos_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  SwsContext* sws_ = nullptr;
  // The colour matrix and range last given to sws_, -1 for none yet.
  int swsSpace_ = -1, swsRange_ = -1;
  SwrContext* swr_ = nullptr;
  AVChannelLayout swrLayout_{};  // what swr_ was made for
  int swrFormat_ = -1, swrRate_ = 0;
  AVFrame* frame_ = nullptr;       // the picture being handed out
  AVFrame* held_ = nullptr;        // after a seek: the picture at the target
  AVFrame* audioFrame_ = nullptr;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  AVRational videoBase_{1, 1};
  // Subtracted from every picture timestamp, so that a stream whose clock starts at, say, 10 s
  // still begins at 0.
  int64_t videoStart_ = 0;  // in videoBase_
  int64_t videoStartUs_ = 0;
  // Length of one picture, used when a picture has no timestamp; 40000 is 25 per second.
  int64_t frameUs_ = 40000;
  // Time of the last picture handed out or skipped, -1 before the first.
  int64_t lastUs_ = -1;

  PacketQueue videoQueue_, audioQueue_;
  // Set once nothing more can be read. Each decoder then uses up its queue, is flushed with a null
  // packet and is marked done when it has nothing left.
  bool demuxEnded_ = false;
  bool videoFlushed_ = false;
  bool videoDone_ = false;
  bool audioFlushed_ = false;
  bool audioDone_ = false;
  int badVideoPackets_ = 0;
  int badAudioPackets_ = 0;
  bool started_ = false;  // a packet has been read since open

  // After a seek: pictures before this time are skipped, and so is sound.
  int64_t skipUntilUs_ = -1;
  // Where the next sound sample belongs on the pictures' timeline, until the
  // first decoded sound frame says where it is; then what to drop of it.
  bool audioAligned_ = false;
  // The time the next sound must have: 0 after an open, the target after a seek.
  int64_t audioAlignUs_ = 0;
  int64_t audioDropFrames_ = 0;
  bool nextHeld_ = false;  // held_ is the picture to hand out next

  // Resampled sound, left and right alternating, so one frame is two entries; pcmHead_ counts
  // entries, not frames.
  std::vector<int16_t> pcm_;
  size_t pcmHead_ = 0;  // samples already read
  std::vector<uint8_t*> swrOut_;
};

// FFmpeg's read callback. The request is cut at the end of the file: with 100 bytes left, a
// request for 65536 reads 100. The next call then gets AVERROR_EOF, which FFmpeg expects in place
// of 0.
int FfmpegMovieDecoder::ReadIo(void* opaque, uint8_t* buf, int size) {
  auto* self = static_cast<FfmpegMovieDecoder*>(opaque);
  const uint64_t total = self->file_->Size();
  if (size <= 0 || self->ioPos_ >= total) return AVERROR_EOF;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size),
                                                          total - self->ioPos_));
  if (!self->file_->ReadAt(self->ioPos_, buf, n)) return AVERROR(EIO);
  self->ioPos_ += n;
  return static_cast<int>(n);
}

int64_t FfmpegMovieDecoder::SeekIo(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<FfmpegMovieDecoder*>(opaque);
  const int64_t total = static_cast<int64_t>(self->file_->Size());
  // AVSEEK_FORCE is only a hint that may be mixed into whence; left in, it would hide the real
  // mode from the switch.
  whence &= ~AVSEEK_FORCE;
  int64_t base;
  switch (whence) {
    case AVSEEK_SIZE:
      // FFmpeg asks for the size this way; the position must not move.
      return total;
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = static_cast<int64_t>(self->ioPos_);
      break;
    case SEEK_END:
      base = total;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // base is not negative, so only a positive offset can overflow; that test comes first so the sum
  // in the second is valid. A position past the end is accepted, and ReadIo then reports the end.
  if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) ||
      base + offset < 0)
    return AVERROR(EINVAL);
  self->ioPos_ = static_cast<uint64_t>(base + offset);
  return base + offset;
}

// Leaves the decoder closed. The message is stored after Close, and callers just return the
// result, since everything they had set up is gone.
bool FfmpegMovieDecoder::Fail(std::string why, std::string* error) {
  Close();
  error_ = why;
  if (error) *error = std::move(why);
  return false;
}

bool FfmpegMovieDecoder::Open(std::unique_ptr<ReadableFile> file, std::string* error) {
  Close();
  error_.clear();
  if (!file) return Fail("no file", error);
  file_ = std::move(file);
  ioPos_ = 0;

  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) return Fail("out of memory", error);
  // From here the buffer belongs to io_, and Close frees it through io_->buffer, because FFmpeg
  // may replace the buffer with another. Only when this call fails is it still ours.
  io_ = avio_alloc_context(buffer, kIoBufferSize, 0, this, &ReadIo, nullptr, &SeekIo);
  if (!io_) {
    av_free(buffer);
    return Fail("out of memory", error);
  }
  fmt_ = avformat_alloc_context();
  if (!fmt_) return Fail("out of memory", error);
  fmt_->pb = io_;
  // Tells FFmpeg that pb is the caller's, so closing the container leaves io_ for Close to free.
  fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // A movie is one file: containers that would open others (playlists,
  // concatenations, references) get nothing.
  fmt_->io_open = &RefuseNestedOpen;
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "protocol_whitelist", "none", 0);
  int r = avformat_open_input(&fmt_, nullptr, nullptr, &opts);
  // FFmpeg leaves the options it did not use in the dictionary, so it must be freed on success and
  // failure alike.
  av_dict_free(&opts);
  if (r < 0) {
    fmt_ = nullptr;  // freed by avformat_open_input
    return Fail("not a movie container (" + AvError(r) + ")", error);
  }
  r = avformat_find_stream_info(fmt_, nullptr);
  if (r < 0) return Fail("unreadable streams (" + AvError(r) + ")", error);
  info_.container = fmt_->iformat ? fmt_->iformat->name : "";
  // OpenVideo has already closed everything and set the error when it fails.
  if (!OpenVideo(error)) return false;
  OpenAudio();
  frame_ = av_frame_alloc();
  held_ = av_frame_alloc();
  audioFrame_ = av_frame_alloc();
  if (!frame_ || !held_ || !audioFrame_) return Fail("out of memory", error);
  return true;
}

bool FfmpegMovieDecoder::OpenVideo(std::string* error) {
  const AVCodec* codec = nullptr;
  videoIndex_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (videoIndex_ < 0 || !codec) return Fail("no picture stream that can be decoded", error);
  AVStream* st = fmt_->streams[videoIndex_];
  const AVCodecParameters* par = st->codecpar;
  // The product is taken in 64 bits and tested against the caller's pixel limit before a decoder
  // is made for the stream.
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide ||
      int64_t{par->width} * par->height > options_.maxPixels)
    return Fail("picture size " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                    " out of range",
                error);
  video_ = avcodec_alloc_context3(codec);
  if (!video_) return Fail("out of memory", error);
  if (avcodec_parameters_to_context(video_, par) < 0) return Fail("bad picture stream", error);
  int threads = options_.threads;
  if (threads <= 0)
    threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  video_->thread_count = threads;
  video_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  video_->pkt_timebase = st->time_base;
  const int r = avcodec_open2(video_, codec, nullptr);
  if (r < 0) return Fail("picture decoder (" + AvError(r) + ")", error);

  videoBase_ = st->time_base.num > 0 && st->time_base.den > 0 ? st->time_base : AVRational{1, 90000};
  // Time zero is the picture stream's own start, else the container's, converted to the stream's
  // units, else 0.
  if (st->start_time != AV_NOPTS_VALUE)
    videoStart_ = st->start_time;
  else if (fmt_->start_time != AV_NOPTS_VALUE)
    videoStart_ = av_rescale_q(fmt_->start_time, AV_TIME_BASE_Q, videoBase_);
  videoStartUs_ = av_rescale_q(videoStart_, videoBase_, AVRational{1, 1000000});
  AVRational rate = av_guess_frame_rate(fmt_, st, nullptr);
  if (rate.num > 0 && rate.den > 0) {
    info_.frameRateNum = rate.num;
    info_.frameRateDen = rate.den;
    // 25/1 gives 40000 and 30000/1001 gives 33367; at least 1, so that estimated times always move
    // on.
    frameUs_ = std::max<int64_t>(1, av_rescale(1000000, rate.den, rate.num));
  }
  info_.width = outWidth_ = par->width;
  info_.height = outHeight_ = par->height;
  info_.videoCodec = codec->name;
  int64_t duration = 0;
  // The container's duration is already in microseconds, FFmpeg's AV_TIME_BASE; the stream's has
  // to be converted.
  if (fmt_->duration > 0 && fmt_->duration != AV_NOPTS_VALUE)
    duration = fmt_->duration;
  else if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
    duration = av_rescale_q(st->duration, videoBase_, AV_TIME_BASE_Q);
  info_.durationUs = duration;
  return true;
}

// Returns without an error in every case. audioIndex_ is set only after the decoder has opened, so
// -1 stands for a silent movie everywhere else: DemuxOne discards sound packets and ReadAudio
// gives 0.
void FfmpegMovieDecoder::OpenAudio() {
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, &codec, 0);
  if (index < 0 || !codec) return;
  AVStream* st = fmt_->streams[index];
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return;
  // A sound stream that cannot be decoded leaves the movie silent.
  if (avcodec_parameters_to_context(c, st->codecpar) < 0 || c->sample_rate <= 0 ||
      c->sample_rate > 768000 || c->ch_layout.nb_channels <= 0 || c->ch_layout.nb_channels > 64) {
    avcodec_free_context(&c);
    return;
  }
  c->pkt_timebase = st->time_base;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return;
  }
  audio_ = c;
  audioIndex_ = index;
  info_.hasAudio = true;
}

// Must work at any stage of a failed Open and when called twice, so each pointer is freed and left
// null. It keeps error_, so the reason for a failure can be read afterwards.
void FfmpegMovieDecoder::Close() {
  videoQueue_.Clear();
  audioQueue_.Clear();
  if (sws_) sws_freeContext(sws_);
  sws_ = nullptr;
  swsSpace_ = swsRange_ = -1;
  swr_free(&swr_);
  av_channel_layout_uninit(&swrLayout_);
  av_frame_free(&frame_);
  av_frame_free(&held_);
  av_frame_free(&audioFrame_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  // The container goes before io_, and io_ before file_, because each reads through the next.
  if (fmt_) avformat_close_input(&fmt_);
  fmt_ = nullptr;
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  file_.reset();
  info_ = {};
  outWidth_ = outHeight_ = 0;
  videoIndex_ = audioIndex_ = -1;
  videoStart_ = videoStartUs_ = 0;
  frameUs_ = 40000;
  started_ = false;
  ResetStreams();
}

// Clears what depends on the position in the file, for Close and Seek. The container, the decoders
// and the output size are not touched. Seek sets its target after this call, which would wipe it.
void FfmpegMovieDecoder::ResetStreams() {
  videoQueue_.Clear();
  audioQueue_.Clear();
  demuxEnded_ = videoFlushed_ = videoDone_ = audioFlushed_ = audioDone_ = false;
  badVideoPackets_ = badAudioPackets_ = 0;
  skipUntilUs_ = -1;
  audioAligned_ = false;
  audioAlignUs_ = 0;
  audioDropFrames_ = 0;
  nextHeld_ = false;
  lastUs_ = -1;
  pcm_.clear();
  pcmHead_ = 0;
  // Close has already freed held_ when it gets here.
  if (held_) av_frame_unref(held_);
}

bool FfmpegMovieDecoder::DemuxOne() {
  if (demuxEnded_ || !fmt_) return false;
  AVPacket* p = av_packet_alloc();
  if (!p) {
    // Running out of memory is treated like the end of the file, so the loops that wait for
    // packets still finish.
    demuxEnded_ = true;
    return false;
  }
  const int r = av_read_frame(fmt_, p);
  if (r < 0) {
    // The end of the file, or a damaged tail: what was read still plays.
    av_packet_free(&p);
    demuxEnded_ = true;
    return false;
  }
  started_ = true;
  if (p->stream_index == videoIndex_) {
    // The queue now owns the packet; every other way out of this function frees it.
    videoQueue_.Push(p);
  } else if (p->stream_index == audioIndex_ && !audioDone_) {
    audioQueue_.Push(p);
    // Sound nobody reads: the oldest goes.
    while (audioQueue_.bytes > kMaxQueuedBytes && audioQueue_.packets.size() > 1) {
      AVPacket* old = audioQueue_.Pop();
      av_packet_free(&old);
    }
  } else {
    av_packet_free(&p);
  }
  return true;
}

// Reads on until the wanted stream has a packet, queueing what belongs to the other stream on the
// way.
AVPacket* FfmpegMovieDecoder::NextPacket(PacketQueue& queue, const PacketQueue& other) {
  while (queue.packets.empty()) {
    // Applies only when sound is asking. Pictures cannot be dropped, as later ones depend on them,
    // so sound waits until NextPicture has used some up. In the other direction DemuxOne drops old
    // sound.
    if (&other == &videoQueue_ && other.bytes > kMaxQueuedBytes) return nullptr;
    if (!DemuxOne()) break;
  }
  return queue.Pop();
}

// Time of a picture from the stream's start, never below 0. Without a timestamp it is one picture
// length after the last: with lastUs_ 80000 and 25 per second, 120000.
int64_t FfmpegMovieDecoder::PictureTime(const AVFrame* frame) {
  int64_t ts = frame->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) ts = frame->pts;
  int64_t us;
  if (ts == AV_NOPTS_VALUE)
    us = lastUs_ < 0 ? 0 : lastUs_ + frameUs_;
  else
    us = av_rescale_q(ts - videoStart_, videoBase_, AVRational{1, 1000000});
  return std::max<int64_t>(us, 0);
}

// Asks the decoder for a picture first and feeds it a packet only when it has none ready, since
// one packet may give no picture or several.
MovieDecoder::Result FfmpegMovieDecoder::DecodePicture() {
  if (videoDone_) return Result::kEnd;
  for (;;) {
    int r = avcodec_receive_frame(video_, frame_);
    if (r == 0) {
      // The size can change in mid-stream, so each frame is checked again; one out of range is
      // skipped.
      if (frame_->width > 0 && frame_->height > 0 && frame_->width <= kMaxSide &&
          frame_->height <= kMaxSide)
        return Result::kPicture;
      av_frame_unref(frame_);
      continue;
    }
    if (r != AVERROR_EOF && r != AVERROR(EAGAIN) && ++badVideoPackets_ > kMaxBadPackets) {
      error_ = "picture stream cannot be decoded (" + AvError(r) + ")";
      videoDone_ = true;
      return Result::kError;
    }
    // After the flush no more input can come, so a decoder without a picture has reached the end.
    if (r == AVERROR_EOF || videoFlushed_) {
      videoDone_ = true;
      return Result::kEnd;
    }
    AVPacket* p = NextPacket(videoQueue_, audioQueue_);
    if (!p) {
      // A null packet makes the decoder give out the pictures it still holds back for reordering
      // or threading; without it the last ones would be lost.
      avcodec_send_packet(video_, nullptr);
      videoFlushed_ = true;
      continue;
    }
    r = avcodec_send_packet(video_, p);
    av_packet_free(&p);
    if (r >= 0 || r == AVERROR(EAGAIN)) {
      badVideoPackets_ = 0;
    } else if (++badVideoPackets_ > kMaxBadPackets) {
      error_ = "picture stream cannot be decoded (" + AvError(r) + ")";
      videoDone_ = true;
      return Result::kError;
    }
  }
}

bool FfmpegMovieDecoder::Convert(const AVFrame* frame, uint32_t* pixels, int stride) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  SwsContext* before = sws_;
  // Reuses the scaler while sizes and format stay the same and makes another when they change, so
  // a new output size or a change in the stream takes effect at the next picture.
  sws_ = sws_getCachedContext(sws_, frame->width, frame->height, format, outWidth_, outHeight_,
                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) return false;
  // The picture's own colour matrix and range (BT.601 when unspecified).
  const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
  const int range = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
  if (sws_ != before || space != swsSpace_ || range != swsRange_) {
    sws_setColorspaceDetails(sws_, sws_getCoefficients(space), range,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    swsSpace_ = space;
    swsRange_ = range;
  }
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
  // stride counts pixels, FFmpeg wants bytes, and a pixel has four.
  int dstStride[4] = {stride * 4, 0, 0, 0};
  return sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, dstStride) > 0;
}

bool FfmpegMovieDecoder::SetOutputSize(int width, int height) {
  if (!fmt_ || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  outWidth_ = width;
  outHeight_ = height;
  return true;
}

MovieDecoder::Result FfmpegMovieDecoder::NextPicture(uint32_t* pixels, int stride,
                                                     int64_t* timeUs) {
  if (!fmt_) return Result::kEnd;
  // A stride wider than the picture is fine. The caller must also provide outHeight_ rows, which
  // cannot be checked here.
  if (!pixels || stride < outWidth_) {
    error_ = "no room for the picture";
    return Result::kError;
  }
  for (;;) {
    if (nextHeld_) {
      // The picture that followed a seek's target, held back one call.
      std::swap(frame_, held_);
      nextHeld_ = false;
    } else {
      const Result r = DecodePicture();
      if (r != Result::kPicture) {
        // With no skipping under way, or no earlier picture to fall back on, the end or error goes
        // to the caller as it is.
        if (skipUntilUs_ < 0 || !held_->buf[0]) return r;
        // The stream ended before the target: its last picture stands.
        skipUntilUs_ = -1;
        std::swap(frame_, held_);
      } else if (skipUntilUs_ >= 0) {
        const int64_t us = PictureTime(frame_);
        // The picture on screen at the target is the last one that starts at or before it. With
        // pictures at 0, 40000 and 80000 and a target of 50000, 0 and then 40000 are held; 80000
        // shows that 40000 is the one.
        if (us <= skipUntilUs_) {
          // Not past the target yet: this may be the picture shown there.
          av_frame_unref(held_);
          std::swap(frame_, held_);
          lastUs_ = us;
          continue;
        }
        // The target has been passed: the held picture goes out now and the one just decoded waits
        // in held_ for the next call. With nothing held, the decoded one is the first available
        // and goes out itself.
        skipUntilUs_ = -1;
        if (held_->buf[0]) {
          std::swap(frame_, held_);
          nextHeld_ = true;
        }
      }
    }
    // Times handed out do not run backwards: after 80000 a picture stamped 40000 is given 80000.
    const int64_t us = std::max(PictureTime(frame_), lastUs_);
    const bool ok = Convert(frame_, pixels, stride);
    av_frame_unref(frame_);
    lastUs_ = us;
    if (!ok) {
      error_ = "picture format cannot be converted";
      return Result::kError;
    }
    *timeUs = us;
    return Result::kPicture;
  }
}

bool FfmpegMovieDecoder::ResamplerFor(const AVFrame* frame) {
  // A frame that gives only a channel count gets the usual layout for that count, because the
  // resampler needs to know which channel is which.
  AVChannelLayout in{};
  if (frame->ch_layout.nb_channels > 0 && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_copy(&in, &frame->ch_layout);
  else
    av_channel_layout_default(&in, std::max(frame->ch_layout.nb_channels, 1));
  if (swr_ && (frame->format != swrFormat_ || frame->sample_rate != swrRate_ ||
               av_channel_layout_compare(&in, &swrLayout_) != 0)) {
    // A new layout (a joined or damaged file): what the old one holds goes
    // out first.
    const int64_t held = swr_get_out_samples(swr_, 0);
    // The old resampler must be emptied before it is freed, while swr_ still points to it, or the
    // samples it holds would be lost.
    if (held > 0 && held <= kOutRate) Resample(nullptr, 0, static_cast<int>(held));
    swr_free(&swr_);
  }
  if (!swr_) {
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    const int r = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, kOutRate, &in,
                                      static_cast<AVSampleFormat>(frame->format),
                                      frame->sample_rate, 0, nullptr);
    if (r < 0 || swr_init(swr_) < 0) {
      // Leaves swr_ null, so the caller drops this frame and the next one tries afresh.
      swr_free(&swr_);
    } else {
      av_channel_layout_uninit(&swrLayout_);
      av_channel_layout_copy(&swrLayout_, &in);
      swrFormat_ = frame->format;
      swrRate_ = frame->sample_rate;
    }
  }
  av_channel_layout_uninit(&in);
  return swr_ != nullptr;
}

void FfmpegMovieDecoder::Resample(const uint8_t** in, int inFrames, int capacity) {
  const size_t at = pcm_.size();
  // Makes room for the most that can come, lets the resampler write straight into it, then cuts
  // the buffer back to what it gave; an error counts as nothing.
  pcm_.resize(at + static_cast<size_t>(capacity) * 2);
  uint8_t* out = reinterpret_cast<uint8_t*>(pcm_.data() + at);
  const int got = swr_convert(swr_, &out, capacity, in, inFrames);
  pcm_.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
}

void FfmpegMovieDecoder::AppendAudio(const AVFrame* frame) {
  if (!ResamplerFor(frame)) return;
  const int64_t delay = swr_get_delay(swr_, frame->sample_rate);
  // Room for the new samples and those still inside, rounded up: 1024 samples at 48000 Hz with no
  // delay need 941 frames, as 940.8 would be cut short.
  const int capacity = static_cast<int>(
      av_rescale_rnd(delay + frame->nb_samples, kOutRate, frame->sample_rate, AV_ROUND_UP));
  // More than a minute of sound from one frame is taken as damage, and the frame is dropped.
  if (capacity <= 0 || capacity > kOutRate * 60) return;
  Resample(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, capacity);
}

void FfmpegMovieDecoder::DecodeAudio(size_t frames) {
  while (!audioDone_ && (pcm_.size() - pcmHead_) / 2 < frames) {
    int r = avcodec_receive_frame(audio_, audioFrame_);
    if (r == 0) {
      if (audioFrame_->sample_rate > 0 && audioFrame_->nb_samples > 0) {
        // The sound keeps to the pictures' timeline: its first frame (after
        // the open or a seek) is placed at its time, silence before it or
        // what lies before the time wanted dropped.
        if (!audioAligned_) {
          const int64_t ts = audioFrame_->best_effort_timestamp;
          const AVStream* st = fmt_->streams[audioIndex_];
          const int64_t us =
              ts == AV_NOPTS_VALUE
                  ? audioAlignUs_
                  : av_rescale_q(ts, st->time_base, AVRational{1, 1000000}) - videoStartUs_;
          const int64_t diff = us - audioAlignUs_;
          if (diff > 0) {
            // Sound starting 20000 µs late gets 882 frames of silence first. The padding stops at
            // ten seconds, so a wild timestamp cannot fill the memory.
            const int64_t pad = std::min<int64_t>(av_rescale(diff, kOutRate, 1000000), kOutRate * 10);
            pcm_.resize(pcm_.size() + static_cast<size_t>(pad) * 2, 0);
          } else {
            // After a seek to 1000000, a first frame at 990000 gives 441 frames to drop. They may
            // span several decoded frames, so the rest is carried over.
            audioDropFrames_ = av_rescale(-diff, kOutRate, 1000000);
          }
          audioAligned_ = true;
        }
        const size_t before = pcm_.size();
        AppendAudio(audioFrame_);
        if (audioDropFrames_ > 0) {
          const size_t got = (pcm_.size() - before) / 2;
          const size_t drop = std::min<size_t>(got, static_cast<size_t>(audioDropFrames_));
          // Cuts from the start of what this frame added, leaving sound already waiting in pcm_
          // alone.
          pcm_.erase(pcm_.begin() + static_cast<ptrdiff_t>(before),
                     pcm_.begin() + static_cast<ptrdiff_t>(before + drop * 2));
          audioDropFrames_ -= static_cast<int64_t>(drop);
        }
      }
      av_frame_unref(audioFrame_);
      continue;
    }
    if (r == AVERROR_EOF || (r != AVERROR(EAGAIN) && audioFlushed_)) {
      audioDone_ = true;
      break;
    }
    if (r != AVERROR(EAGAIN) && ++badAudioPackets_ > kMaxBadPackets) {
      audioDone_ = true;
      break;
    }
    if (audioFlushed_) {
      audioDone_ = true;
      break;
    }
    AVPacket* p = NextPacket(audioQueue_, videoQueue_);
    if (!p) {
      // Not the end of the sound: audioDone_ stays false, ReadAudio returns what it has, and a
      // later call goes on once pictures have been taken.
      if (!demuxEnded_) break;  // the pictures must be read first
      avcodec_send_packet(audio_, nullptr);
      audioFlushed_ = true;
      continue;
    }
    r = avcodec_send_packet(audio_, p);
    av_packet_free(&p);
    if (r < 0 && r != AVERROR(EAGAIN)) {
      if (++badAudioPackets_ > kMaxBadPackets) audioDone_ = true;
    } else {
      badAudioPackets_ = 0;
    }
  }
}

// Returns the frames copied, which may be fewer than asked for, even 0, before the sound has
// ended; AudioEnded tells the difference.
size_t FfmpegMovieDecoder::ReadAudio(int16_t* samples, size_t frames) {
  if (!fmt_ || audioIndex_ < 0 || frames == 0) return 0;
  DecodeAudio(frames);
  const size_t have = (pcm_.size() - pcmHead_) / 2;
  const size_t n = std::min(have, frames);
  // Nothing decoded yet leaves the buffer without storage (no pointer to copy from).
  if (n == 0) return 0;
  // Four bytes to a frame: two channels of 16 bits.
  std::memcpy(samples, pcm_.data() + pcmHead_, n * 4);
  pcmHead_ += n * 2;
  // Keep the buffer from growing: drop what was read once it is most of it.
  if (pcmHead_ > 65536 && pcmHead_ * 2 > pcm_.size()) {
    pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<ptrdiff_t>(pcmHead_));
    pcmHead_ = 0;
  }
  return n;
}

// Moves the container to a point at or before the time, usually a key picture, and leaves the
// exact part to NextPicture and DecodeAudio, which drop what comes earlier.
bool FfmpegMovieDecoder::Seek(int64_t timeUs) {
  if (!fmt_) return false;
  timeUs = std::max<int64_t>(timeUs, 0);
  const int64_t ts = videoStart_ + av_rescale_q(timeUs, AVRational{1, 1000000}, videoBase_);
  const bool fresh = !started_;
  // ts is also the upper limit: landing later would lose the pictures needed to reach the target.
  int r = avformat_seek_file(fmt_, videoIndex_, std::numeric_limits<int64_t>::min(), ts, ts, 0);
  if (r < 0) r = av_seek_frame(fmt_, videoIndex_, ts, AVSEEK_FLAG_BACKWARD);
  // A container that cannot seek is still usable if no packet has been read, as skipping from the
  // start reaches the target. Later on the call fails and the playing position is left alone.
  if (r < 0 && !fresh) return false;
  // Without a seek from the start the pictures are skipped up to the time.
  avcodec_flush_buffers(video_);
  if (audio_) avcodec_flush_buffers(audio_);
  // Its leftover samples belong to the old position; ResamplerFor makes a new one at the next
  // sound frame.
  if (swr_) swr_free(&swr_);
  ResetStreams();
  skipUntilUs_ = timeUs;
  audioAlignUs_ = timeUs;
  return true;
}

}  // namespace

// The log level set here is global to FFmpeg, so it holds for all its use in the process, not just
// for this decoder.
std::unique_ptr<MovieDecoder> MakeFfmpegMovieDecoder(const FfmpegMovieOptions& options) {
  // A damaged movie is reported once, in our words, not line by line on
  // standard error.
  av_log_set_level(AV_LOG_FATAL);
  return std::make_unique<FfmpegMovieDecoder>(options);
}

}  // namespace kel::platform
