#pragma once
// The bare text cipher for any caller in the process, exported as
// "DES标准加密" and "DES标准解密" (GBK names, mapped by the export list).

#include "cipher/base64.h"
#include "core/calling_convention.h"

extern "C" const char* KESTU_STDCALL DesStandardEncrypt(const char* text, const char* key);
extern "C" const char* KESTU_STDCALL DesStandardDecrypt(const char* text, const char* key);

// What the decryption export's Base64 decoder does after each group: the
// library entry passes the message dispatch at load. Nothing until then.
void SetDirectDecryptGroupAction(Base64GroupAction afterEachGroup);

// Releases both exports' last results at unload.
void ReleaseDirectResults();
