# plugin-host.exe: the host stand-in that drives the plugin through its exports.
if(WIN32)
  # Answers message boxes of a process; the Windows tests use it as well.
  add_library(kestu_box_watcher OBJECT plugin-host/box_watcher.cpp)
  target_link_libraries(kestu_box_watcher PUBLIC kestu_warnings user32)

  add_executable(plugin-host
    plugin-host/main.cpp
    plugin-host/plugin_library.cpp
    plugin-host/result_buffer.cpp
    plugin-host/terminal_output.cpp)
  target_link_libraries(plugin-host PRIVATE kestu_warnings kestu_box_watcher user32)
  # Built with the plugin, so a fresh build can run it at once.
  add_dependencies(plugin-host Kestu)
endif()
