#pragma once
// "Encryption(a,b)" and "Decryption(a,b)": reached through the registry only.

#include "core/calling_convention.h"

char* KESTU_STDCALL EncryptionCommand(const char* parameterText, char* resultBuffer);
char* KESTU_STDCALL DecryptionCommand(const char* parameterText, char* resultBuffer);
