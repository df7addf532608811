# Runs the game and checks how the run ended. Called by gritline_run in CMakeLists.txt, which
# passes every variable (empty when not asked for):
#   cmake -DGRITLINE=<exe> "-DARGS=a;b" -DEXIT=n -DPASS=regex -DFAIL=regex
#         -DSCREENSHOT=file -DSIZE=WxH -DTHEN=a;b -DTWICE=0|1
#         -DOBJECT=name -DEXPECT=x;y;z -DTOLERANCE_MM=n -P <this>
# The exit code must be EXIT, the output (stdout and stderr in the order they came) must match
# PASS and must not match FAIL. SCREENSHOT names a PNG the run must write, SIZE its size. THEN
# runs the game a second time with other arguments, TWICE with the same ones: both runs must
# then print the same "object" lines, byte for byte. OBJECT must end within TOLERANCE_MM
# millimetres of EXPECT on each axis.

function(run_once args out_var)
  execute_process(COMMAND ${GRITLINE} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE out
                  RESULT_VARIABLE rc)
  message("${out}")
  if(NOT "${rc}" STREQUAL "${EXIT}")
    message(FATAL_ERROR "gritline exited with ${rc}, expected ${EXIT}")
  endif()
  if(NOT PASS STREQUAL "" AND NOT out MATCHES "${PASS}")
    message(FATAL_ERROR "the output does not match: ${PASS}")
  endif()
  if(NOT FAIL STREQUAL "" AND out MATCHES "${FAIL}")
    message(FATAL_ERROR "the output matches the fail pattern ${FAIL}: ${CMAKE_MATCH_0}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Positions are compared in whole millimetres (CMake's arithmetic is integer).
function(to_mm text out)
  if(NOT text MATCHES "^(-?)([0-9]+)\\.([0-9][0-9][0-9])$")
    message(FATAL_ERROR "not a position with three decimals: ${text}")
  endif()
  set(sign "${CMAKE_MATCH_1}")
  set(whole "${CMAKE_MATCH_2}")
  set(frac "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "^0+([0-9])" "\\1" whole "${whole}")
  string(REGEX REPLACE "^0+([0-9])" "\\1" frac "${frac}")
  math(EXPR mm "${sign}(${whole} * 1000 + ${frac})")
  set(${out} ${mm} PARENT_SCOPE)
endfunction()

function(object_lines text out_var)
  string(REGEX MATCHALL "gritline: object \"[^\n]*" lines "${text}")
  if(NOT lines)
    message(FATAL_ERROR "the run printed no object")
  endif()
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

if(NOT SCREENSHOT STREQUAL "")
  file(REMOVE ${SCREENSHOT})
endif()
run_once("${ARGS}" first)

if(NOT SCREENSHOT STREQUAL "")
  if(NOT EXISTS ${SCREENSHOT})
    message(FATAL_ERROR "no screenshot at ${SCREENSHOT}")
  endif()
  # A PNG: the signature, then the IHDR chunk with width and height as big-endian words.
  file(READ ${SCREENSHOT} head LIMIT 24 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])$")
    message(FATAL_ERROR "${SCREENSHOT} is not a PNG")
  endif()
  math(EXPR width "0x${CMAKE_MATCH_1}")
  math(EXPR height "0x${CMAKE_MATCH_2}")
  if(NOT SIZE STREQUAL "" AND NOT "${width}x${height}" STREQUAL "${SIZE}")
    message(FATAL_ERROR "the screenshot is ${width}x${height}, expected ${SIZE}")
  endif()
  message("screenshot ${width}x${height}")
endif()

if(TWICE)
  set(THEN "${ARGS}")
endif()
if(NOT THEN STREQUAL "")
  run_once("${THEN}" second)
  object_lines("${first}" a)
  object_lines("${second}" b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "the runs ended apart:\n${a}\n${b}")
  endif()
  message("both runs ended alike")
endif()

if(NOT OBJECT STREQUAL "")
  if(NOT first MATCHES "object \"${OBJECT}\" at ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)")
    message(FATAL_ERROR "no final position of ${OBJECT} in the output")
  endif()
  set(got "${CMAKE_MATCH_1};${CMAKE_MATCH_2};${CMAKE_MATCH_3}")
  foreach(i RANGE 2)
    list(GET got ${i} g)
    list(GET EXPECT ${i} e)
    to_mm(${g} gm)
    to_mm(${e} em)
    math(EXPR d "${gm} - ${em}")
    if(d LESS 0)
      math(EXPR d "-${d}")
    endif()
    if(d GREATER TOLERANCE_MM)
      message(FATAL_ERROR "${OBJECT} ended at ${got}, expected ${EXPECT} within ${TOLERANCE_MM} mm")
    endif()
  endforeach()
  message("${OBJECT} ended within ${TOLERANCE_MM} mm of ${EXPECT}")
endif()
