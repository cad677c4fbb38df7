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

# Tells, at the process end, whether the plugin released its records first.
add_library(spine-exit-observer SHARED spine_exit_observer.cpp)
set_target_properties(spine-exit-observer PROPERTIES PREFIX "")
target_link_libraries(spine-exit-observer PRIVATE kestu_warnings)
add_executable(spine-exit-child spine_exit_child.cpp)
target_link_libraries(spine-exit-child PRIVATE kestu_warnings)
target_include_directories(spine-exit-child PRIVATE ${CMAKE_SOURCE_DIR})

kestu_add_test(spine-fatal-test
  SOURCES spine_fatal_test.cpp spine_child_process.cpp
  LIBRARIES kestu_box_watcher user32)
add_dependencies(spine-fatal-test Kestu plugin-host spine-allocation-child spine-exit-child
  spine-exit-observer)

kestu_add_test(spine-notice-test
  SOURCES spine_notice_test.cpp
  LIBRARIES kestu_box_watcher kestu_host kestu_platform user32)
