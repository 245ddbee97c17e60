# Runs kinetra-report and checks its exit status and lines.
# cmake -DREPORT=<kinetra-report> -DWORK=<scratch folder> -DFIXTURES=<tests/testing/fixtures> -P report_exit_status_test.cmake

function(expect_status expected)
  execute_process(COMMAND ${REPORT} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected)
    message(FATAL_ERROR "kinetra-report ${ARGN}: exit status ${status}, expected ${expected}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_line text)
  string(FIND "${last_output}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "no line with '${text}' in\n${last_output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
expect_status(2)
expect_status(2 frobnicate)
expect_status(2 bands)
expect_status(2 tracking --threshold nan)
# An unreadable input fails on its own line; the still beside it still runs; the status says one failed.
file(WRITE "${WORK}/broken.mp4" "not a video")
expect_status(1 tracking "${WORK}/broken.mp4" "${FIXTURES}/bands/two-players.jpg" --out "${WORK}/out")
expect_line("${WORK}/broken.mp4: error: ")
expect_line("${FIXTURES}/bands/two-players.jpg: 1 frame, 1 prediction, 2 players")
foreach(suffix TrackingReportLog.txt TrackingReportData.json PerFrame.csv Summary.txt Accuracy.png)
  if(NOT EXISTS "${WORK}/out/two-players.jpg_PoseModelSkeletalPointProvider_${suffix}")
    message(FATAL_ERROR "no ${suffix} in ${WORK}/out")
  endif()
endforeach()
# A sample naming a colour the game does not have is an error naming the file and field.
file(WRITE "${WORK}/bad-sample.json" [[{"image": "x.png", "knownSkeletalMappings": []}]])
expect_status(1 bands "${WORK}/bad-sample.json")
expect_line("bad-sample.json: error: ${WORK}/bad-sample.json: image: no picture at")
expect_line("Final session accuracy: no samples")
