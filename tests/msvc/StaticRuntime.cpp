// SPDX-License-Identifier: BSD-3-Clause
// Stands in for the static part of MSVC's runtime libraries (msvcrt.lib, vcruntime.lib), which
// every MSVC DLL and program links into itself and which is not here: the stack cookie, thread-
// safe statics, thread-local storage's index and atexit. scripts/run-msvc-check.sh links it into
// what it links, which is never run: these only have to exist, with the names and types the
// compiler's code refers to.
extern "C" {
unsigned __int64 __security_cookie = 0x2b992ddfa232;
void __cdecl __security_check_cookie(unsigned __int64) {}

unsigned long _tls_index = 0;
__declspec(thread) int _Init_thread_epoch = 0;
void __cdecl _Init_thread_header(int *) {}
void __cdecl _Init_thread_footer(int *) {}
void __cdecl _Init_thread_abort(int *) {}

int __cdecl atexit(void(__cdecl *)(void))
{
    return 0;
}
}
