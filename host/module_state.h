#pragma once
// The module-wide state that lives from load to unload.

#include "host/command_registry.h"
#include "host/host_path.h"

struct ModuleState {
  char* PluginDescription = nullptr;
  char* LastDescriptionCopy = nullptr;  // handed to the host by GetPluginDescription
  HostPath Host;                        // HostDirectory and HostFileName, fixed at load
  CommandRegistry Registry;
};

ModuleState& Module();
