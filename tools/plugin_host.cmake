# plugin-host.exe: the host stand-in that drives the plugin through its exports.
# It answers message boxes with the tests' box watcher (tests/support).
if(WIN32)
  add_executable(plugin-host
    plugin-host/main.cpp
    plugin-host/plugin_library.cpp
    plugin-host/result_buffer.cpp
    plugin-host/terminal_output.cpp)
  target_link_libraries(plugin-host PRIVATE kestu_warnings kestu_box_watcher user32)
  # Built with the plugin, so a fresh build can run it at once.
  add_dependencies(plugin-host Kestu)
endif()
