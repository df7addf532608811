# Every outside library comes from a Debian package; nothing is downloaded.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

# Recast/Detour ship no CMake config: find headers and libraries by path (the navmesh cache's
# fuzz target needs them too).
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(recast_detour INTERFACE)
target_include_directories(recast_detour SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast_detour INTERFACE ${Recast_LIBRARY} ${Detour_LIBRARY} ${DetourCrowd_LIBRARY})

if(NOT GRITLINE_FUZZ_ONLY)
  # Bullet's own CMake config carries broken relative paths on Debian 12: pkg-config it is.
  pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
  pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
  pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  find_package(CURL REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)

  if(GRITLINE_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(GRITLINE_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
