#pragma once
// The 32-bit Windows stdcall convention of every export that takes arguments;
// elsewhere (the native test build) the platform's default.
#if defined(_WIN32) && !defined(_WIN64)
#define KESTU_STDCALL __stdcall
#else
#define KESTU_STDCALL
#endif
