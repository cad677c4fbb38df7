/*
 * Keeps a growing table of heap records that the registry owns, together with their texts. Adding
 * moves the record addresses into a new array one slot longer, and releasing leaves an empty
 * registry.
 */
#include "host/command_registry.h"

#include <cstring>

#include "core/one_based_array.h"
#include "core/owned_text.h"

void AddCommand(CommandRegistry& registry, const char* name, const char* prototype, CommandHandler handler,
                std::int32_t parameterCount) {
  auto* record = new CommandRecord{NewTextCopy(name), NewTextCopy(prototype), handler, parameterCount};
  auto** slots = new CommandRecord*[static_cast<std::size_t>(registry.count) + 1];
  // The first record finds slots still null, which memcpy must not be given.
  if (registry.count) std::memcpy(slots, registry.slots, sizeof(CommandRecord*) * registry.count);
  slots[registry.count] = record;
  delete[] registry.slots;
  registry.slots = slots;
  ++registry.count;
}

// The returned address lies inside the slot array, so it is valid only until the next AddCommand
// replaces that array; the records themselves stay where they are.
CommandRecord** CommandSlot(const CommandRegistry& registry, std::int32_t index) {
  CheckZeroBasedIndex(index, registry.count);
  return &registry.slots[index];
}

void ReleaseRegistry(CommandRegistry& registry) {
  for (std::int32_t i = 0; i < registry.count; ++i) {
    CommandRecord* record = registry.slots[i];
    ReleaseText(record->CommandName);
    ReleaseText(record->CommandPrototype);
    delete record;
  }
  delete[] registry.slots;
  registry.slots = nullptr;
  registry.count = 0;
}
