#include "platform/end_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace kel::platform {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnEndSignal(int number) {
  if (g_signal == 0) g_signal = number;
}

}  // namespace

void InstallEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Not restarted: a wait for the window's events returns at once.
  action.sa_flags = 0;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

bool EndSignalled() { return g_signal != 0; }

int EndSignalNumber() { return static_cast<int>(g_signal); }

}  // namespace kel::platform
