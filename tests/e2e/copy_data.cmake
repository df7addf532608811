# A data folder made afresh as a copy of another: cmake -DFROM=dir -DTO=dir -P copy_data.cmake
if(NOT IS_DIRECTORY "${FROM}")
  message(FATAL_ERROR "no data folder at ${FROM}")
endif()
file(REMOVE_RECURSE "${TO}")
file(COPY "${FROM}/" DESTINATION "${TO}")
