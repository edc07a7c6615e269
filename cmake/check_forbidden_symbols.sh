#!/bin/sh
# Fails when an engine library outside platform/ calls the clock, sleeps, reads
# the environment or draws random numbers: those go through platform/, so that
# headless runs are exact and repeatable. Run after each engine library is built.
lib="$1"
bad=$(nm -u -C "$lib" 2>/dev/null | awk '{print $NF}' | grep -E \
  '^(time|rand|rand_r|srand|random|drand48|getenv|secure_getenv|usleep|sleep|nanosleep|clock_gettime|gettimeofday|clock|getrandom)$|std::chrono::_V2::(system|steady)_clock::now|std::random_device|std::this_thread::sleep' \
  | sort -u)
if [ -n "$bad" ]; then
  echo "error: $(basename "$lib") uses what only platform/ may use:" >&2
  echo "$bad" | sed 's/^/  /' >&2
  exit 1
fi
exit 0
