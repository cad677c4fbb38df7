# plugin-host driven as a child process: listing, calls, errors, boxes.
kestu_add_test(plugin-host-test
  SOURCES plugin_host_test.cpp spine_child_process.cpp
  LIBRARIES kestu_box_watcher user32)
add_dependencies(plugin-host-test Kestu plugin-host)
