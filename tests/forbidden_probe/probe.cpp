// A library that does what only platform/ may do: the forbidden-symbol check
// must refuse it and name every call (the test forbidden_symbols_check).
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

const char* ProbeEnvironment() { return std::getenv("HOME"); }
long ProbeSteadyClock() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
long ProbeSystemClock() { return std::chrono::system_clock::now().time_since_epoch().count(); }
long ProbeTime() { return static_cast<long>(std::time(nullptr)); }
unsigned ProbeRandomDevice() { return std::random_device{}(); }
int ProbeRand() { return std::rand(); }
void ProbeSleep() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
