# The plugin spine under Wine: discovery, records, exports, the date command,
# repeated loading, the fatal-error report and the notice box.
kestu_add_test(spine-test
  SOURCES spine_test.cpp
  LIBRARIES psapi)
add_dependencies(spine-test Kestu)

# The allocation child links what the plugin links for its allocations:
# the replaced operator new, the fatal-error report and the platform seam.
add_executable(spine-allocation-child
  spine_allocation_child.cpp
  ${CMAKE_SOURCE_DIR}/host/module_allocation.cpp)
target_link_libraries(spine-allocation-child PRIVATE kestu_warnings kestu_host kestu_platform user32)

kestu_add_test(spine-fatal-test
  SOURCES spine_fatal_test.cpp spine_child_process.cpp
  LIBRARIES kestu_box_watcher user32)
add_dependencies(spine-fatal-test Kestu plugin-host spine-allocation-child)

kestu_add_test(spine-notice-test
  SOURCES spine_notice_test.cpp
  LIBRARIES kestu_box_watcher kestu_host kestu_platform user32)
