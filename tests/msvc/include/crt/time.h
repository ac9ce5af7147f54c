// Stands in for the time.h of the Windows C runtime (UCRT), which has C11's timespec and
// timespec_get; Wine's has neither, and libc++'s <ctime> names both.
#pragma once
#include_next <time.h>

#ifdef __cplusplus
extern "C" {
#endif
struct timespec
{
    time_t tv_sec;
    long tv_nsec;
};
int __cdecl timespec_get(struct timespec *ts, int base);
#ifdef __cplusplus
}
#endif
#ifndef TIME_UTC
#define TIME_UTC 1
#endif
