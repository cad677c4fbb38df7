#pragma once
// "取CpuID()" and "取自身MD5()": facts about the machine and the host.

#include "host/calling_convention.h"

extern "C" char* KESTU_STDCALL Orvak_GetCpuId(const char* parameterText, char* resultBuffer);
extern "C" char* KESTU_STDCALL Orvak_FileMD5(const char* parameterText, char* resultBuffer);

// Releases the cached processor id at unload.
void ReleaseCpuIdCache();
