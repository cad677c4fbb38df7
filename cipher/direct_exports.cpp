#include "cipher/direct_exports.h"

// Not built yet: the empty result.
extern "C" const char* KESTU_STDCALL DesStandardEncrypt(const char*, const char*) { return nullptr; }
extern "C" const char* KESTU_STDCALL DesStandardDecrypt(const char*, const char*) { return nullptr; }

void ReleaseDirectResults() {}
