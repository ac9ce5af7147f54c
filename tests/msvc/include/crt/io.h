// Stands in for the io.h of the Windows C runtime, which declares the POSIX names (open, ...)
// as functions; Wine's makes open and sopen macros, which rename QFile::open wherever io.h is
// seen.
#pragma once
#include_next <io.h>
#undef open
#undef sopen
#ifdef __cplusplus
extern "C" {
#endif
int __cdecl open(const char *path, int flags, ...);
int __cdecl sopen(const char *path, int flags, int share, ...);
#ifdef __cplusplus
}
#endif
