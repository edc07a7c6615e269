#include "storage/block_pack.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <vector>

#include "storage/codec_constants.h"

namespace kel {

namespace {

constexpr size_t kBlockSize = 8192;
constexpr int kMaxDistinct = 200;
constexpr size_t kSlots = 8192;
constexpr int kThreshold = 3;

struct PairSlot {
  uint8_t a = 0, b = 0, count = 0;
};

// One block's working state while packing.
class BlockPacker {
 public:
  // Fills the block from src starting at pos; returns the new position.
  size_t Fill(std::span<const uint8_t> src, size_t pos) {
    for (int c = 0; c < 256; ++c) {
      left_[c] = static_cast<uint8_t>(c);
      right_[c] = 0;
    }
    for (auto& s : slots_) s = PairSlot{};
    size_ = 0;
    int distinct = 0;
    while (size_ < kBlockSize && distinct < kMaxDistinct && pos < src.size()) {
      uint8_t b = src[pos++];
      if (size_ > 0) Increment(buf_[size_ - 1], b);
      buf_[size_++] = b;
      if (right_[b] == 0) {
        right_[b] = 1;
        ++distinct;
      }
    }
    return pos;
  }

  void Compress() {
    int code = 256;
    for (;;) {
      // The next free code below the last one taken.
      for (--code; code >= 0; --code)
        if (left_[code] == code && right_[code] == 0) break;
      if (code < 0) break;
      int best = 2;
      size_t bestSlot = kSlots;
      for (size_t i = 0; i < kSlots; ++i)
        if (slots_[i].count > best) {
          best = slots_[i].count;
          bestSlot = i;
        }
      if (best < kThreshold) break;
      const uint8_t a = slots_[bestSlot].a, b = slots_[bestSlot].b;
      const uint8_t c = static_cast<uint8_t>(code);
      size_t w = 0;
      for (size_t r = 0; r < size_;) {
        if (r + 1 < size_ && buf_[r] == a && buf_[r + 1] == b) {
          if (w > 0) {
            Decrement(buf_[w - 1], a);
            Increment(buf_[w - 1], c);
          }
          if (r + 2 < size_) {
            Decrement(b, buf_[r + 2]);
            Increment(c, buf_[r + 2]);
          }
          buf_[w++] = c;
          r += 2;
        } else {
          buf_[w++] = buf_[r++];
        }
      }
      size_ = w;
      left_[c] = a;
      right_[c] = b;
      slots_[Find(a, b)].count = 1;
    }
  }

  void Write(MemoryStream& out) const {
    WritePairTable(out);
    out.WriteLE(static_cast<uint16_t>(size_));
    out.Write(buf_.data(), size_);
  }

 private:
  bool IsLiteral(int c) const { return left_[c] == c; }

  void WritePairTable(MemoryStream& out) const {
    auto entry = [&](int c) {
      out.WriteLE(left_[c]);
      if (left_[c] != c) out.WriteLE(right_[c]);
    };
    int c = 0;
    while (c < 256) {
      if (IsLiteral(c)) {
        int run = 0;
        while (c + run < 256 && run < 127 && IsLiteral(c + run)) ++run;
        out.WriteLE(static_cast<uint8_t>(127 + run));
        c += run;
        if (c == 256) break;
        entry(c);
        ++c;
      } else {
        int n = 0;
        int k = c + 1;
        while ((n < 127 && k < 256 && !IsLiteral(k)) ||
               (n < 125 && k < 254 && !IsLiteral(k + 1))) {
          ++n;
          ++k;
        }
        out.WriteLE(static_cast<uint8_t>(n));
        for (int j = 0; j <= n; ++j) entry(c + j);
        c += n + 1;
      }
    }
  }

  size_t Find(uint8_t a, uint8_t b) {
    size_t i = (a ^ (static_cast<size_t>(b) << 5)) & (kSlots - 1);
    while (slots_[i].count != 0 && !(slots_[i].a == a && slots_[i].b == b))
      i = (i + 1) & (kSlots - 1);
    slots_[i].a = a;
    slots_[i].b = b;
    return i;
  }
  void Increment(uint8_t a, uint8_t b) {
    PairSlot& s = slots_[Find(a, b)];
    if (s.count < 255) ++s.count;
  }
  void Decrement(uint8_t a, uint8_t b) {
    PairSlot& s = slots_[Find(a, b)];
    if (s.count > 1) --s.count;
  }

  std::array<uint8_t, kBlockSize> buf_{};
  size_t size_ = 0;
  std::array<uint8_t, 256> left_{}, right_{};
  std::array<PairSlot, kSlots> slots_{};
};

}  // namespace

MemoryStream BlockPack(std::span<const uint8_t> src) {
  MemoryStream out;
  out.WriteLE(codec::kPackedMagic);
  out.WriteLE(uint32_t{1});
  out.WriteLE(static_cast<uint32_t>(src.size()));
  auto packer = std::make_unique<BlockPacker>();
  size_t pos = 0;
  do {
    pos = packer->Fill(src, pos);
    packer->Compress();
    packer->Write(out);
  } while (pos < src.size());
  out.Seek(0);
  return out;
}

MemoryStream BlockPack(MemoryStream source) { return BlockPack(source.Bytes()); }

namespace {

// Reads one block's pair table at in[pos...]; false when it is damaged.
bool ReadPairTable(std::span<const uint8_t> in, size_t& pos, uint8_t* left, uint8_t* right) {
  for (int c = 0; c < 256; ++c) left[c] = static_cast<uint8_t>(c);
  auto entry = [&](int c) {
    if (pos >= in.size()) return false;
    left[c] = in[pos++];
    if (left[c] != c) {
      if (pos >= in.size()) return false;
      right[c] = in[pos++];
    }
    return true;
  };
  int c = 0;
  while (c < 256) {
    if (pos >= in.size()) return false;
    int k = in[pos++];
    if (k > 127) {
      c += k - 127;
      if (c > 256) return false;
      if (c == 256) break;
      if (!entry(c++)) return false;
    } else {
      if (c + k + 1 > 256) return false;
      for (int j = 0; j <= k; ++j)
        if (!entry(c++)) return false;
    }
  }
  return true;
}

// Byte strings each pair code stands for, worked out once per block on first
// use so that expansion copies whole runs instead of walking the tree per byte.
class Expander {
 public:
  void Reset(const uint8_t* left, const uint8_t* right) {
    left_ = left;
    right_ = right;
    known_.fill(false);
    store_.clear();
  }

  // The expansion of pair code c; none when the pairs nest deeper than the
  // 256 codes of a block allow (a cycle) or expand beyond limit bytes.
  bool Get(uint8_t c, size_t limit, const uint8_t*& data, size_t& size) {
    if (!known_[c] && !Build(c, limit)) return false;
    data = store_.data() + offset_[c];
    size = length_[c];
    return true;
  }

 private:
  bool Build(uint8_t root, size_t limit) {
    // Iterative expansion with an explicit stack bounded by the code count.
    uint8_t stack[258];
    int top = 0;
    size_t start = store_.size();
    stack[top++] = root;
    while (top > 0) {
      uint8_t c = stack[--top];
      if (left_[c] == c) {
        store_.push_back(c);
      } else if (known_[c] && c != root) {
        size_t at = store_.size();
        store_.resize(at + length_[c]);
        std::memcpy(store_.data() + at, store_.data() + offset_[c], length_[c]);
      } else {
        if (top + 2 > 257) return Fail(start);
        stack[top++] = right_[c];
        stack[top++] = left_[c];
      }
      if (store_.size() - start > limit) return Fail(start);
    }
    offset_[root] = start;
    length_[root] = store_.size() - start;
    known_[root] = true;
    return true;
  }
  bool Fail(size_t start) {
    store_.resize(start);
    return false;
  }

  const uint8_t* left_ = nullptr;
  const uint8_t* right_ = nullptr;
  std::array<bool, 256> known_{};
  std::array<size_t, 256> offset_{};
  std::array<size_t, 256> length_{};
  std::vector<uint8_t> store_;
};

// Expansions of up to kSlot bytes, kept in fixed slots so that the common
// case is one fixed-size copy per packed byte.
class ShortTable {
 public:
  static constexpr uint16_t kSlot = 64;
  static constexpr uint16_t kUnknown = 0, kLong = kSlot + 1, kBad = kSlot + 2;

  void Reset(const uint8_t* left, const uint8_t* right) {
    left_ = left;
    right_ = right;
    len_.fill(kUnknown);
  }
  // 1-kSlot: the expansion fits its slot; kLong: longer; kBad: pairs in a cycle.
  uint16_t Length(uint8_t c) {
    if (len_[c] == kUnknown) Resolve(c, 0);
    return len_[c];
  }
  const uint8_t* Bytes(uint8_t c) const { return bytes_[c]; }

 private:
  void Resolve(uint8_t c, int depth) {
    if (left_[c] == c) {
      bytes_[c][0] = c;
      len_[c] = 1;
      return;
    }
    if (depth > 256) {
      len_[c] = kBad;
      return;
    }
    len_[c] = kBad;  // guards against a cycle through c while resolving it
    const uint8_t a = left_[c], b = right_[c];
    if (len_[a] == kUnknown) Resolve(a, depth + 1);
    if (len_[b] == kUnknown) Resolve(b, depth + 1);
    const uint16_t la = len_[a], lb = len_[b];
    if (la == kBad || lb == kBad) return;
    if (la == kLong || lb == kLong || la + lb > kSlot) {
      len_[c] = kLong;
      return;
    }
    std::memcpy(bytes_[c], bytes_[a], la);
    std::memcpy(bytes_[c] + la, bytes_[b], lb);
    len_[c] = static_cast<uint16_t>(la + lb);
  }

  const uint8_t* left_ = nullptr;
  const uint8_t* right_ = nullptr;
  std::array<uint16_t, 256> len_{};
  alignas(64) uint8_t bytes_[256][kSlot] = {};
};

// Expands code c the slow way, one byte at a time, until the output is full:
// used only when a code's expansion is larger than what remains to be written.
bool ExpandTail(uint8_t c, const uint8_t* left, const uint8_t* right, uint8_t* out, size_t& o,
                size_t n) {
  uint8_t stack[258];
  int top = 0;
  stack[top++] = c;
  while (top > 0 && o < n) {
    uint8_t x = stack[--top];
    if (left[x] == x) {
      out[o++] = x;
    } else {
      if (top + 2 > 257) return false;
      stack[top++] = right[x];
      stack[top++] = left[x];
    }
  }
  return true;
}

}  // namespace

std::optional<MemoryStream> BlockUnpack(std::span<const uint8_t> in) {
  if (in.size() < 4) return std::nullopt;
  uint32_t first;
  std::memcpy(&first, in.data(), 4);
  uint32_t flags = 0, length = 0;
  size_t pos = 0;
  if (first == codec::kPackedMagic) {
    if (in.size() < 12) return std::nullopt;
    std::memcpy(&flags, in.data() + 4, 4);
    std::memcpy(&length, in.data() + 8, 4);
    pos = 12;
  } else {
    length = first;
    pos = 4;
  }
  if (length > codec::kMaxUnpackedLength) return std::nullopt;
  const bool short16 = flags & 1;
  // The output grows as it is written (a header may declare far more than
  // the blocks hold); slack lets short expansions be copied whole.
  constexpr size_t kSlack = ShortTable::kSlot;
  const size_t full = static_cast<size_t>(length) + kSlack;
  std::vector<uint8_t> outBytes(std::min<size_t>(full, 64 * 1024));
  uint8_t* out = outBytes.data();
  // Room for any single expansion but the byte-by-byte tail.
  auto ensureRoom = [&](size_t o) {
    if (o + kBlockSize + kSlack <= outBytes.size() || outBytes.size() == full) return;
    outBytes.resize(std::min(full, std::max(outBytes.size() * 2, o + kBlockSize + kSlack)));
    out = outBytes.data();
  };
  size_t o = 0;
  uint8_t left[256], right[256] = {};
  Expander expander;
  auto table = std::make_unique<ShortTable>();
  while (pos < in.size() && o < length) {
    if (!ReadPairTable(in, pos, left, right)) return std::nullopt;
    size_t packed = 0;
    if (short16) {
      if (in.size() - pos < 2) return std::nullopt;
      uint16_t v;
      std::memcpy(&v, in.data() + pos, 2);
      packed = v;
      pos += 2;
    } else {
      if (in.size() - pos < 4) return std::nullopt;
      uint32_t v;
      std::memcpy(&v, in.data() + pos, 4);
      packed = v;
      pos += 4;
    }
    if (packed > in.size() - pos) return std::nullopt;
    expander.Reset(left, right);
    table->Reset(left, right);
    const uint8_t* p = in.data() + pos;
    const uint8_t* end = p + packed;
    pos += packed;
    for (; p < end && o < length; ++p) {
      uint8_t c = *p;
      ensureRoom(o);
      const uint16_t n = table->Length(c);
      if (n <= ShortTable::kSlot && n <= length - o) {
        std::memcpy(out + o, table->Bytes(c), ShortTable::kSlot);
        o += n;
        continue;
      }
      if (n == ShortTable::kBad) return std::nullopt;
      const uint8_t* data;
      size_t size;
      // Runs longer than a block's 8192 bytes cannot come from the packer;
      // they are still written out, byte by byte, up to the declared length.
      if (expander.Get(c, kBlockSize, data, size) && size <= length - o) {
        std::memcpy(out + o, data, size);
        o += size;
      } else {
        outBytes.resize(full);
        out = outBytes.data();
        if (!ExpandTail(c, left, right, out, o, length)) return std::nullopt;
      }
    }
  }
  if (o < length) return std::nullopt;
  outBytes.resize(length);
  return MemoryStream(std::move(outBytes));
}

std::optional<MemoryStream> BlockUnpack(MemoryStream source) {
  return BlockUnpack(source.Bytes());
}

}  // namespace kel
