# plugin-host driven as a child process: listing, calls, errors, boxes.
kestu_add_test(plugin-host-test
  SOURCES plugin_host_test.cpp spine_child_process.cpp
  LIBRARIES kestu_box_watcher user32)
add_dependencies(plugin-host-test Kestu plugin-host)

# scripts/wine-run says when a command line is longer than Windows takes.
add_test(NAME wine-run-command-line-test
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_run_command_line_test.sh
                 ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:plugin-host>)
