#pragma once
// The table of script commands the host reads: contiguous 32-bit slots, each
// holding the address of one 16-byte CommandRecord.

#include <cstdint>

#include "host/host_interface.h"

struct CommandRegistry {
  CommandRecord** slots = nullptr;
  std::int32_t count = 0;
};

// Adds a record holding its own copies of the texts; grows the slot array by one.
void AddCommand(CommandRegistry& registry, const char* name, const char* prototype, CommandHandler handler,
                std::int32_t parameterCount);

// The address of slot index (from 0); an index outside the table ends in
// the fatal-error report.
CommandRecord** CommandSlot(const CommandRegistry& registry, std::int32_t index);

// Releases, in slot order, each record's texts and the record, then the slots.
void ReleaseRegistry(CommandRegistry& registry);
