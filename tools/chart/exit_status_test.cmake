# Runs kinetra-chart and checks its exit status and output.
# cmake -DCHART=<kinetra-chart> -DWORK=<scratch folder> -DSHIPPED=<assets/songs> -P exit_status_test.cmake

function(expect_status expected)
  execute_process(COMMAND ${CHART} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected)
    message(FATAL_ERROR "kinetra-chart ${ARGN}: exit status ${status}, expected ${expected}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

expect_status(2)
expect_status(2 bogus)
expect_status(2 lint)
expect_status(2 lint "${WORK}/no-such-folder")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/not-a-song")
expect_status(2 lint "${WORK}/not-a-song")

# A song whose only move track lets a touch spot live one second: one problem line naming the
# song, the track, the event and the rule.
file(WRITE "${WORK}/short-life/song.json"
  [[{"displayName": "Short", "guid": "0b6f5a1e-3c2d-4e8f-9a7b-112233445566", "songChoreography": "c.json",
     "canBePlayedFullBody": false, "supportsHandsOnly": false}]])
file(WRITE "${WORK}/short-life/c.json"
  [[{"format": "kinetra-choreography", "version": 1, "tracks": [
     {"name": "P1_Solo_Easy", "events": [{"start": 48000, "end": 96000,
       "text": "{\"moves\": [{\"type\": 0, \"position\": {\"x\": 1, \"y\": 1}, \"lifespan\": 1000}]}"}]}]}]])
expect_status(1 lint "${WORK}/short-life")
foreach(expected "short-life: music: " "short-life: P1_Solo_Easy #0 at sample 48000 (1.000 s): lifespan: move 0 (TOUCH)")
  string(FIND "${last_output}" "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "kinetra-chart lint short-life: no line with '${expected}' in\n${last_output}")
  endif()
endforeach()

# A songs folder stands for every song it lists.
expect_status(0 lint "${SHIPPED}")
file(GLOB shipped_songs LIST_DIRECTORIES true "${SHIPPED}/*/song.json")
list(LENGTH shipped_songs shipped_count)
if(NOT last_output STREQUAL "${shipped_count} songs, 0 problems\n")
  message(FATAL_ERROR "kinetra-chart lint on the shipped songs printed\n${last_output}")
endif()

# A songs list naming a song twice, and two songs sharing a guid, are problems naming the files.
file(WRITE "${WORK}/twice/songs.json" [[{"songList": ["short-life", "short-life", "copy"]}]])
file(COPY "${WORK}/short-life" DESTINATION "${WORK}/twice")
file(COPY "${WORK}/short-life/" DESTINATION "${WORK}/twice/copy")
expect_status(1 lint "${WORK}/twice")
foreach(expected "short-life: pack: '${WORK}/twice/songs.json' lists it more than once"
                 "copy: pack: '${WORK}/twice/copy/song.json' has the guid 0b6f5a1e-3c2d-4e8f-9a7b-112233445566 of short-life")
  string(FIND "${last_output}" "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "kinetra-chart lint twice: no line with '${expected}' in\n${last_output}")
  endif()
endforeach()
# An unreadable songs list is a usage error naming the file, line and field.
file(WRITE "${WORK}/broken-list/songs.json" "{\"songList\": [1e999]}")
execute_process(COMMAND ${CHART} lint "${WORK}/broken-list" RESULT_VARIABLE status ERROR_VARIABLE err)
string(FIND "${err}" "broken-list/songs.json:1:" found)
if(NOT status EQUAL 2 OR found EQUAL -1)
  message(FATAL_ERROR "kinetra-chart lint broken-list: status ${status}, stderr:\n${err}")
endif()
# Numbers the game would only warn about are problems for the author.
file(COPY "${WORK}/short-life/" DESTINATION "${WORK}/odd-numbers")
file(WRITE "${WORK}/odd-numbers/song.json"
  [[{"displayName": "Odd", "guid": "0b6f5a1e-3c2d-4e8f-9a7b-112233445566", "songChoreography": "c.json",
     "canBePlayedFullBody": false, "supportsHandsOnly": false, "tempo": -5, "previewStartSeconds": -2}]])
expect_status(1 lint "${WORK}/odd-numbers")
foreach(expected "odd-numbers: pack: " "\"tempo\" -5 is out of range" "\"previewStartSeconds\" -2 is before the start")
  string(FIND "${last_output}" "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "kinetra-chart lint odd-numbers: no line with '${expected}' in\n${last_output}")
  endif()
endforeach()
