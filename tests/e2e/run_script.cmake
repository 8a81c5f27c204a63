# One dialogue script: a fresh work folder with the default data, kqtool
# dialogue run there, its output compared with the expected text exactly.
# A line "--- restart" in the script ends one run of the program and starts
# the next in the same folder; the outputs follow one another. A script
# named stdin_* is piped in (`kqtool dialogue -`). On a difference the
# output is kept in WORK/actual.out. In ARGS_FILE's arguments "@DIR@"
# stands for the script's folder; the work folder's path is written
# "<work>/" in the output.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB data_files ${DATA}/*)
# SQLite's side files come and go while another test has a file open.
list(FILTER data_files EXCLUDE REGEX "-(wal|shm|journal)$")
if(NOT data_files)
  message(FATAL_ERROR "no default data in ${DATA}: build the kq_data and kq_dict targets")
endif()
file(COPY ${data_files} DESTINATION ${WORK})

# BEFORE: kqtool commands run in the work folder before the dialogue, one a
# line ("@DIR@" stands for the script's folder); their output is not kept.
if(BEFORE)
  file(STRINGS ${BEFORE} before_commands)
  get_filename_component(dir ${SCRIPT} DIRECTORY)
  foreach(command ${before_commands})
    string(REPLACE "@DIR@" "${dir}" command "${command}")
    separate_arguments(command_args UNIX_COMMAND "${command}")
    execute_process(COMMAND ${KQTOOL} ${command_args}
      WORKING_DIRECTORY ${WORK}
      OUTPUT_QUIET
      ERROR_VARIABLE errors
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "kqtool ${command} exited with ${rc}: ${errors}")
    endif()
  endforeach()
endif()

file(READ ${SCRIPT} rest)
get_filename_component(name ${SCRIPT} NAME_WE)
set(actual "")
set(n 0)
set(marker "\n--- restart\n")
string(LENGTH "${marker}" marker_length)
while(NOT rest STREQUAL "")
  math(EXPR n "${n} + 1")
  string(FIND "${rest}" "${marker}" at)
  if(at EQUAL -1)
    set(part "${rest}")
    set(rest "")
  else()
    math(EXPR part_length "${at} + 1")
    math(EXPR next "${at} + ${marker_length}")
    string(SUBSTRING "${rest}" 0 ${part_length} part)
    string(SUBSTRING "${rest}" ${next} -1 rest)
  endif()
  set(file ${WORK}/run${n}.dlg)
  file(WRITE ${file} "${part}")
  set(input)
  if(name MATCHES "^stdin_")
    set(args dialogue -)
    set(input INPUT_FILE ${file})
  else()
    set(args dialogue ${file})
  endif()
  if(ANSWERS)
    list(APPEND args --answers ${ANSWERS})
  endif()
  if(ARGS_FILE)
    file(STRINGS ${ARGS_FILE} extra_args)
    get_filename_component(dir ${SCRIPT} DIRECTORY)
    foreach(a ${extra_args})
      string(REPLACE "@DIR@" "${dir}" a "${a}")
      list(APPEND args "${a}")
    endforeach()
  endif()
  execute_process(COMMAND ${KQTOOL} ${args}
    ${input}
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE errors
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kqtool dialogue exited with ${rc}: ${errors}")
  endif()
  string(REPLACE "${WORK}/" "<work>/" out "${out}")
  string(APPEND actual "${out}")
endwhile()

if(AFTER)
  file(STRINGS ${AFTER} after_commands)
  foreach(command ${after_commands})
    separate_arguments(command_args UNIX_COMMAND "${command}")
    execute_process(COMMAND ${KQTOOL} ${command_args}
      WORKING_DIRECTORY ${WORK}
      OUTPUT_VARIABLE out
      ERROR_VARIABLE errors
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "kqtool ${command} exited with ${rc}: ${errors}")
    endif()
    string(APPEND actual "${out}")
  endforeach()
endif()

file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${WORK}/actual.out "${actual}")
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${actual}\n(kept in ${WORK}/actual.out)")
endif()
