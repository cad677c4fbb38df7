#pragma once
// The bare text cipher for any caller in the process, exported as
// "DES标准加密" and "DES标准解密" (GBK names, mapped by the export list).

#include "host/calling_convention.h"

extern "C" const char* KESTU_STDCALL DesStandardEncrypt(const char* text, const char* key);
extern "C" const char* KESTU_STDCALL DesStandardDecrypt(const char* text, const char* key);

// Releases both exports' last results at unload.
void ReleaseDirectResults();
