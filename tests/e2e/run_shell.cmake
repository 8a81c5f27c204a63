# One shell script: a fresh work folder with the default data, kqtool shell
# run there, its output compared with the expected text exactly. Files the
# script needs beside the data are made by lines "--- file NAME" followed by
# the file's lines up to "--- end" at the top of the script. On a
# difference the output is kept in WORK/actual.out.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB data_files ${DATA}/*)
list(FILTER data_files EXCLUDE REGEX "-(wal|shm|journal)$")
if(NOT data_files)
  message(FATAL_ERROR "no default data in ${DATA}: build the kq_data and kq_dict targets")
endif()
file(COPY ${data_files} DESTINATION ${WORK})

file(STRINGS ${SCRIPT} lines)
set(script "")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^--- file (.+)$")
    set(current ${CMAKE_MATCH_1})
    get_filename_component(folder ${WORK}/${current} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(WRITE ${WORK}/${current} "")
  elseif(line STREQUAL "--- end")
    set(current "")
  elseif(current)
    file(APPEND ${WORK}/${current} "${line}\n")
  else()
    string(APPEND script "${line}\n")
  endif()
endforeach()
file(WRITE ${WORK}/run.shl "${script}")
set(args shell ${WORK}/run.shl)
if(ANSWERS)
  list(APPEND args --answers ${ANSWERS})
endif()
execute_process(COMMAND ${KQTOOL} ${args}
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kqtool shell exited with ${rc}: ${errors}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${WORK}/actual.out "${actual}")
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${actual}\n(kept in ${WORK}/actual.out)")
endif()
