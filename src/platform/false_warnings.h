// Brackets for warnings that GCC 12's optimiser gives wrongly on standard
// library code it has inlined at -O3: -Wrestrict on a short literal assigned
// to, or put before, a std::string ("possible overlap" of a copy into a fresh
// buffer) and -Wstringop-overflow on a small copy into a vector that was just
// grown to hold it. Put them round the one statement the warning names, with
// the flag it names; other compilers get nothing, so the warning still speaks
// there.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define KEL_PRAGMA_(text) _Pragma(#text)
#define KEL_GCC12_FALSE_WARNING_BEGIN(flag) \
  _Pragma("GCC diagnostic push") KEL_PRAGMA_(GCC diagnostic ignored flag)
#define KEL_GCC12_FALSE_WARNING_END _Pragma("GCC diagnostic pop")
#else
#define KEL_GCC12_FALSE_WARNING_BEGIN(flag)
#define KEL_GCC12_FALSE_WARNING_END
#endif
