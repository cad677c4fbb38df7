# kestu-script-standin.dll: a script control stand-in that answers the
# processor-id query with a value the test chooses and logs every call.
# scripts/wine-run registers it as "ScriptControl" when KESTU_STANDINS
# names "script".
add_library(kestu-script-standin SHARED
  ${CMAKE_CURRENT_LIST_DIR}/script-standin/script_standin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script-standin/script_standin.def)
target_link_libraries(kestu-script-standin PRIVATE kestu_com_server)
set_target_properties(kestu-script-standin PROPERTIES PREFIX "" OUTPUT_NAME kestu-script-standin)
