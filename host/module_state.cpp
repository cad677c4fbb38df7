/*
 * Builds the one shared state on the first Module() call.
 */
#include "host/module_state.h"

ModuleState& Module() {
  static ModuleState state;
  return state;
}
