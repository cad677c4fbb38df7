# Encryption and Decryption under Wine: run with scripts/wine-run (or
# scripts/bench). Windows only: the converter needs the stream component.
if(WIN32)
  add_executable(commands-bench commands_bench.cpp)
  target_link_libraries(commands-bench PRIVATE kestu_product kestu_commands kestu_transport kestu_cipher kestu_host
                                               kestu_platform)
  add_dependencies(commands-bench Kestu)
  if(TARGET kestu-stream-standin)
    add_dependencies(commands-bench kestu-stream-standin)
  endif()
endif()
