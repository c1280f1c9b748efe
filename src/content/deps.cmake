# simdjson reads the service's replies (JsonRecordReader.cpp). Its on-demand
# parser picks its kernel when compiled: SSE4.2 + CLMUL (every x86-64 CPU
# since 2010) instead of the portable scalar one, which is several times slower.
find_package(simdjson REQUIRED)
target_link_libraries(vyr_app_${child} PRIVATE simdjson::simdjson)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/content/JsonRecordReader.cpp
    TARGET_DIRECTORY vyr_app_${child} PROPERTIES COMPILE_OPTIONS "-msse4.2;-mpclmul" SKIP_PRECOMPILE_HEADERS ON)
endif()
