/*
 * Reads and sleeps on the kernel's monotonic clock, and measures processor time, peak memory and
 * the local date. A SteadyClock stores the monotonic time of its construction, and its readings
 * and deadlines are offsets from that start, so a deadline makes sense only on the clock it was
 * worked out from. Plain sleeps become one absolute nanosecond time; the wait on a descriptor
 * works out the time left on each round instead.
 */
#include "platform/clock.h"

#include <poll.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>
#include <chrono>

namespace kel::platform {

namespace {

// Nanoseconds of CLOCK_MONOTONIC.
uint64_t MonotonicNs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// Sleeps until the monotonic clock reads ns (an absolute time, so a wake-up
// a little late never moves the next deadline).
void SleepUntilNs(uint64_t ns) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns / 1000000000u);
  t.tv_nsec = static_cast<long>(ns % 1000000000u);
  // clock_nanosleep returns its error instead of setting errno. After a signal the same absolute t
  // is passed again, so the interruption does not lengthen the sleep.
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

class SteadyClock : public Clock {
 public:
  // Rounds down: 1,999,999 ns after the start still reads 1 ms.
  uint64_t NowMs() override { return (MonotonicNs() - start_) / 1000000u; }
  void SleepMs(uint32_t ms) override { SleepUntilNs(MonotonicNs() + uint64_t{ms} * 1000000u); }
  void SleepUntilMs(uint64_t deadlineMs) override {
    // NowMs() reads deadlineMs from this moment on.
    SleepUntilNs(start_ + deadlineMs * 1000000u);
  }
  bool WaitUntilMs(uint64_t deadlineMs, int fd) override {
    if (fd < 0) {
      SleepUntilMs(deadlineMs);
      return false;
    }
    const uint64_t until = start_ + deadlineMs * 1000000u;
    for (;;) {
      // ppoll takes a relative timeout, so it is worked out anew on each round: a signal 4 ms into
      // a 10 ms wait leaves about 6 ms to ask for.
      const uint64_t now = MonotonicNs();
      if (now >= until) return false;
      const uint64_t left = until - now;
      timespec t{};
      t.tv_sec = static_cast<time_t>(left / 1000000000u);
      t.tv_nsec = static_cast<long>(left % 1000000000u);
      pollfd p{fd, POLLIN, 0};
      const int r = ::ppoll(&p, 1, &t, nullptr);
      if (r > 0) return true;
      // When polling itself fails the deadline is still kept by sleeping, so a caller's loop does
      // not spin. A timeout (r == 0) goes round again and ends at the check against until.
      if (r < 0 && errno != EINTR) {
        SleepUntilNs(until);
        return false;
      }
    }
  }

 private:
  uint64_t start_ = MonotonicNs();
};

}  // namespace

Clock& SystemClock() {
  // Built on the first call, which is therefore millisecond 0; the language runs this
  // initialisation once even when threads race for it.
  static SteadyClock clock;
  return clock;
}

uint64_t ProcessCpuMicros() {
  rusage u{};
  if (::getrusage(RUSAGE_SELF, &u) != 0) return 0;
  auto us = [](const timeval& t) {
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_usec);
  };
  return us(u.ru_utime) + us(u.ru_stime);
}

uint64_t PeakResidentBytes() {
  rusage u{};
  if (::getrusage(RUSAGE_SELF, &u) != 0) return 0;
  return static_cast<uint64_t>(u.ru_maxrss) * 1024u;  // kilobytes on Linux
}

uint64_t SteadyMicros() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

double LocalTimeDays() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  ::localtime_r(&now.tv_sec, &local);
  // 1 January 1970 is day 25569 when 30 December 1899 is day 0.
  const double seconds = static_cast<double>(now.tv_sec) + static_cast<double>(local.tm_gmtoff) +
                         static_cast<double>(now.tv_nsec) / 1e9;
  // Noon local time on 1 January 1970 is 43200 seconds, which gives 25569.5.
  return 25569.0 + seconds / 86400.0;
}

}  // namespace kel::platform
