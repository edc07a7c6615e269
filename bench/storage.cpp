// Storage speed: member reads (checksum, descrambling, unpacking) against raw
// zlib inflate of the same content, checksum and descrambling against memcpy,
// and indexed lookups against a hash map. vs_anchor is our throughput
// divided by the anchor's, both measured in the same run.
#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/hash_table.h"
#include "storage/scramble.h"
#include "text/cp932.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Script-like text: repeated commands, names and numbers, 4 MiB.
const Bytes& Content() {
  // Built on the first call and kept. The start value is fixed, so each run works on the same
  // bytes.
  static const Bytes bytes = [] {
    std::string s;
    uint32_t x = 12345;
    // The size is tested before a round is appended, so the text ends a little over 4 MiB; callers
    // take Content().size() instead of assuming the round number.
    while (s.size() < (4u << 20)) {
      x = x * 1103515245u + 12345u;
      s += "\\mes,\"text line " + std::to_string(x % 977) + "\"\r\n";
      // The low bits of such a generator repeat after short periods, so these two numbers come
      // from higher bits.
      s += "\\img,bg" + std::to_string((x >> 10) % 31) + ",load,\"cg\\\\scene" +
           std::to_string((x >> 16) % 113) + ".png\"\r\n";
      if (x % 5 == 0) s += "@@label" + std::to_string(x % 4093) + "\r\n";
    }
    return Bytes(s.begin(), s.end());
  }();
  return bytes;
}

const Bytes& Packed() {
  static const Bytes p = kel::BlockPack(std::span<const uint8_t>(Content())).Buffer();
  return p;
}

const Bytes& Deflated() {
  static const Bytes d = [] {
    // n goes in as the worst-case capacity and comes back as the length written, to which the
    // buffer is then cut.
    uLongf n = compressBound(Content().size());
    Bytes out(n);
    compress2(out.data(), &n, Content().data(), Content().size(), 6);
    out.resize(n);
    return out;
  }();
  return d;
}

void Inflate(Bytes& out) {
  // uncompress reads n as the room in out, so out must already hold Content().size() bytes.
  uLongf n = out.size();
  uncompress(out.data(), &n, Deflated().data(), Deflated().size());
}


void Finish(benchmark::State& state, size_t bytes, double anchorSeconds) {
  // bytes is the amount one iteration handles and must match what one anchor call handles, or the
  // ratio compares unequal work. For packed data that is the unpacked size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  kel::bench::SetVsAnchor(state, anchorSeconds);
}

// A packed and scrambled member as the engine reads it: checksum of the
// stored bytes, restore, unpack.
void BM_MemberRead(benchmark::State& state) {
  // A copy, because scrambling works in place and Packed() is shared with BM_Unpack.
  Bytes stored = Packed();
  kel::ScrambleBlock(stored.data(), stored.size(), false, kel::codec::kPackMemberSeed);
  // Taken after scrambling: the sum covers the stored bytes, so the loop has to check it before it
  // restores them.
  const uint32_t sum = kel::BlockChecksum(stored.data(), stored.size());
  Bytes out(Content().size());
  const double anchor = kel::bench::CpuSecondsPerCall([&] { Inflate(out); });
  Bytes work;
  for (auto _ : state) {
    // Restoring changes work in place, so each iteration starts from the stored bytes again;
    // without this the second checksum would be taken over restored data. The copy is part of the
    // measured time.
    work = stored;
    if (kel::BlockChecksum(work.data(), work.size()) != sum) state.SkipWithError("checksum");
    kel::ScrambleBlock(work.data(), work.size(), true, kel::codec::kPackMemberSeed);
    auto plain = kel::BlockUnpack(std::span<const uint8_t>(work));
    benchmark::DoNotOptimize(plain);
  }
  Finish(state, Content().size(), anchor);
  // Packed size over plain size, so smaller is better: 0.25 means a quarter of the original.
  state.counters["ratio_packed"] = static_cast<double>(Packed().size()) / Content().size();
  state.counters["ratio_deflate"] = static_cast<double>(Deflated().size()) / Content().size();
}
BENCHMARK(BM_MemberRead)->Unit(benchmark::kMillisecond);

void BM_Unpack(benchmark::State& state) {
  Bytes out(Content().size());
  const double anchor = kel::bench::CpuSecondsPerCall([&] { Inflate(out); });
  for (auto _ : state) {
    // Unpacking alone; what BM_MemberRead takes beyond this is its copy, checksum and
    // descrambling.
    auto plain = kel::BlockUnpack(std::span<const uint8_t>(Packed()));
    benchmark::DoNotOptimize(plain);
  }
  Finish(state, Content().size(), anchor);
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

void BM_Checksum(benchmark::State& state) {
  const Bytes& in = Content();
  Bytes copy(in.size());
  const double anchor = kel::bench::CpuSecondsPerCall([&] {
    std::memcpy(copy.data(), in.data(), in.size());
    // Makes the compiler treat the copied bytes as read, so that it can't drop the memcpy.
    benchmark::ClobberMemory();
  });
  for (auto _ : state) benchmark::DoNotOptimize(kel::BlockChecksum(in.data(), in.size()));
  Finish(state, in.size(), anchor);
}
BENCHMARK(BM_Checksum)->Unit(benchmark::kMicrosecond);

void BM_Descramble(benchmark::State& state) {
  Bytes buf = Content();
  Bytes copy(buf.size());
  const double anchor = kel::bench::CpuSecondsPerCall([&] {
    std::memcpy(copy.data(), buf.data(), buf.size());
    benchmark::ClobberMemory();
  });
  for (auto _ : state) {
    // buf starts as plain text and each pass works on the result of the one before, so its content
    // means nothing here; only the time counts.
    kel::ScrambleBlock(buf.data(), buf.size(), true, kel::codec::kPackMemberSeed);
    benchmark::ClobberMemory();
  }
  Finish(state, buf.size(), anchor);
}
BENCHMARK(BM_Descramble)->Unit(benchmark::kMicrosecond);

// Lookups through a 512-bucket pack index of 5000 members, asked in mixed
// case as scripts do, against an unordered_map of the lower-cased names.
void BM_IndexedLookup(benchmark::State& state) {
  // 5000 names in 512 buckets come to nearly ten a bucket on average.
  kel::THashTable index(512);
  std::unordered_map<std::string, uint16_t> map;
  std::vector<std::string> asked;
  for (uint16_t i = 0; i < 5000; ++i) {
    std::string name = "cg\\scene" + std::to_string(i) + "\\face.png";
    index.Add(name, &i, 2);
    map.emplace(name, i);
    // Every seventh name gives 715 to ask for, all of them present in both tables.
    if (i % 7 == 0) asked.push_back("CG\\Scene" + std::to_string(i) + "\\Face.PNG");
  }
  // Shared by both loops and never reset; the modulo wraps it, so a batch of 1000 goes once
  // through the 715 names and 285 into the next round.
  size_t k = 0;
  const int batch = 1000;
  const double anchor = kel::bench::CpuSecondsPerCall([&] {
    for (int j = 0; j < batch; ++j) {
      // The map holds lower-case keys, so lowering the asked name is part of the anchor's cost;
      // the index gets the name in mixed case.
      auto it = map.find(kel::text::LowerAscii(asked[k++ % asked.size()]));
      benchmark::DoNotOptimize(it);
    }
  });
  for (auto _ : state) {
    for (int j = 0; j < batch; ++j) {
      uint16_t n;
      benchmark::DoNotOptimize(index.Get(asked[k++ % asked.size()], &n, 2));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * batch));
  kel::bench::SetVsAnchor(state, anchor);
}
BENCHMARK(BM_IndexedLookup);

}  // namespace

BENCHMARK_MAIN();
