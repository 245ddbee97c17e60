# A chart made by `kinetra-chart auto` played through the game and the pose model by a perfect
# simulated dancer: it must score at least 90 %. The game reads songs from its assets folder, so the
# test builds one beside the shipped assets holding only the generated song.
#   cmake -DCHART=... -DGAME=... -DASSETS=... -DMUSIC=... -DWORK=... -P generated_chart_play_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/assets/songs")
file(GLOB entries RELATIVE "${ASSETS}" "${ASSETS}/*")
foreach(entry IN LISTS entries)
  if(NOT entry STREQUAL "songs")
    file(CREATE_LINK "${ASSETS}/${entry}" "${WORK}/assets/${entry}" SYMBOLIC)
  endif()
endforeach()
execute_process(COMMAND "${CHART}" auto "${MUSIC}" --out "${WORK}/assets/songs/generated" --add
                RESULT_VARIABLE charted OUTPUT_VARIABLE chart_output ERROR_VARIABLE chart_errors)
if(NOT charted EQUAL 0)
  message(FATAL_ERROR "kinetra-chart auto failed: ${chart_output}${chart_errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "KINETRA_ASSETS_DIR=${WORK}/assets"
                        "${GAME}" --headless --silent --play generated --camera sim:sim/solo-dancer.json --data-dir "${WORK}/data"
                RESULT_VARIABLE played OUTPUT_VARIABLE play_output ERROR_VARIABLE play_errors)
string(REGEX MATCH "player 1: [0-9.]+%[^\n]*" result_line "${play_output}")
message(STATUS "${result_line}")
if(NOT played EQUAL 0 OR NOT result_line MATCHES "^player 1: (9[0-9]|100)\\.[0-9]%")
  message(FATAL_ERROR "the perfect dancer did not reach 90 % on the generated chart (exit ${played}):\n${play_output}${play_errors}")
endif()
file(REMOVE_RECURSE "${WORK}")
