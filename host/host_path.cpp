/*
 * Splits a path into directory and file name and joins them again; the join puts back the
 * backslash that the split drops.
 */
#include "host/host_path.h"

#include "core/gbk_text.h"

HostPath SplitHostPath(std::string_view path) {
  std::size_t lastBackslash = std::string_view::npos;
  for (GbkWalker character(path); !character.AtEnd(); character.Next())
    if (character.Character() == "\\") lastBackslash = character.Position();
  if (lastBackslash == std::string_view::npos) return {TextValue(), TextValue(path)};
  // For "C:\a\b.exe" the last backslash is at 4, giving "C:\a" and "b.exe".
  return {TextValue(path.substr(0, lastBackslash)), TextValue(path.substr(lastBackslash + 1))};
}

TextValue JoinHostPath(const HostPath& path) { return path.directory + "\\" + path.fileName; }
