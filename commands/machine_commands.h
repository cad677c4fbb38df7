#pragma once
// "取CpuID()" and "取自身MD5()": facts about the machine and the host.

#include "core/calling_convention.h"

// The first processor's identifier as the platform's management
// instrumentation reports it, queried through the script control until a
// query first yields a text, then served from the cache.
extern "C" char* KESTU_STDCALL Orvak_GetCpuId(const char* parameterText, char* resultBuffer);

// The MD5 digest of the host's executable file, read afresh on every call;
// the empty text (and 0) when the file cannot be read.
extern "C" char* KESTU_STDCALL Orvak_FileMD5(const char* parameterText, char* resultBuffer);

// Releases the cached processor id at unload.
void ReleaseCpuIdCache();
