#pragma once
// Module-wide counts that decide whether the DLL may be unloaded.
#include <windows.h>

namespace stream_standin {

// {6B1E1C2A-4F7D-4C86-9A52-3D0F8E7B1A01}, the class the test prefix registers.
extern const CLSID kStreamClassId;

void ObjectCreated();
void ObjectDestroyed();

}  // namespace stream_standin
