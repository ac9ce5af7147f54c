// Stands in for the Windows SDK's winnt.h. Wine's defines _InterlockedCompareExchange128 itself
// under clang, which has it built in as cl.exe has: Wine's definition is renamed out of the way.
#pragma once
#define _InterlockedCompareExchange128 fsv_wine_InterlockedCompareExchange128
#include_next <winnt.h>
#undef _InterlockedCompareExchange128
