# The stand-in stream component ("ADODB.Stream") that scripts/wine-run
# registers in the test prefix: an in-process COM server beside the tests.
add_library(kestu-stream-standin SHARED
  ${CMAKE_CURRENT_LIST_DIR}/stream-standin/ado_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream-standin/charset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream-standin/memory_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream-standin/stream_class.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream-standin/stream_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream-standin/kestu-stream-standin.def)
target_link_libraries(kestu-stream-standin PRIVATE kestu_com_server)
target_compile_definitions(kestu-stream-standin PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
set_target_properties(kestu-stream-standin PROPERTIES PREFIX "" OUTPUT_NAME kestu-stream-standin)
