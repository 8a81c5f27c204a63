# Runs every example of the user's guide (the help file) through `kqtool
# dialogue` and compares what it prints with what the guide shows, so that
# the guide cannot drift from the program.
#
# An example in the guide is a <pre class="kq-type"> block (the text typed
# into the Command window) followed by the blocks that show its result:
#   <pre class="kq-messages">     what the Messages window shows
#   <pre class="kq-description">  what the Description window shows
#   <pre class="kq-boxes">        the boxes shown, one a line ("Ask: TEXT")
# A Description block is what the Description window shows after the
# example, and what the answers it wrote hold when it wrote some (a
# calculation shows its result there and writes none). An example with no
# Description block must write no answers and, in its own folder, leave
# that window empty; one with no boxes block must show no box. Attributes of kq-type: data-caret
# (the caret's place before GO, "end" after the text; in front of the text
# by default) and data-answers (the buttons pressed in its boxes, "ask 1"
# and the like, separated by "|"). Each example runs in a fresh work
# folder holding the default data, through the command bar.
#
# The record examples share one folder of their own, in order:
#   <pre class="kq-file" data-name="NAME">     a file written there
#   <pre class="kq-records" data-run="ARGS">   what `kqtool records ARGS`
#     prints there (its own imported(...) and replaced(...) lines left
#     out), or, with data-show="NAME", the text of that file afterwards
#     (CRs dropped);
#     "ARGS|ARGS" runs one after the other
#
# Then every example is typed in order in one session, as a reader of the
# guide does (`kqtool dialogue --next`): one work folder, each example's
# text in the command editor in turn and GO, the boxes' answers in order.
# Each example must show the same there: its Messages, its Description
# (where it shows none, the window may hold what an example before it
# left) and its boxes.
#
# -DKQTOOL -DDATA -DGUIDE -DWORK
cmake_policy(VERSION 3.25)
file(READ ${GUIDE} html)
# The blocks become list elements: ";" and brackets wait in stand-ins.
string(REPLACE ";" "@kq_semicolon@" html "${html}")
string(REPLACE "[" "@kq_open@" html "${html}")
string(REPLACE "]" "@kq_close@" html "${html}")
file(GLOB data_files ${DATA}/*)
list(FILTER data_files EXCLUDE REGEX "-(wal|shm|journal)$")
if(NOT data_files)
  message(FATAL_ERROR "no default data in ${DATA}")
endif()

function(decode in out)
  string(REPLACE "@kq_semicolon@" ";" s "${in}")
  string(REPLACE "@kq_open@" "[" s "${s}")
  string(REPLACE "@kq_close@" "]" s "${s}")
  string(REPLACE "&lt;" "<" s "${s}")
  string(REPLACE "&gt;" ">" s "${s}")
  string(REPLACE "&quot;" "\"" s "${s}")
  string(REPLACE "&amp;" "&" s "${s}")
  # The text of a block starts on the line after <pre> and ends with a line.
  string(REGEX REPLACE "^\n" "" s "${s}")
  string(REGEX REPLACE "\n$" "" s "${s}")
  set(${out} "${s}" PARENT_SCOPE)
endfunction()

# The blocks in order: kind, attributes, text.
string(REGEX MATCHALL "<pre class=\"kq-[a-z]+\"[^>]*>[^<]*</pre>" blocks "${html}")
set(examples 0)
set(failures "")
set(pending FALSE)

# The caret's place: before byte 1, or after the text for "end".
function(caret_of text caret out)
  if(caret STREQUAL "end")
    string(LENGTH "${text}\n" len)
    math(EXPR caret "${len} + 1")
  endif()
  if(caret STREQUAL "")
    set(caret 1)
  endif()
  set(${out} ${caret} PARENT_SCOPE)
endfunction()

# Cuts the part of `text_var` from the line `head` on into `part_var` (without
# that line and its last line end); empty where there is no such line.
macro(cut_section text_var part_var head)
  set(${part_var} "")
  string(FIND "${${text_var}}" "${head}" at)
  if(NOT at EQUAL -1)
    string(LENGTH "${head}" head_len)
    math(EXPR from "${at} + ${head_len}")
    string(SUBSTRING "${${text_var}}" ${from} -1 ${part_var})
    string(SUBSTRING "${${text_var}}" 0 ${at} ${text_var})
    string(REGEX REPLACE "\n$" "" ${part_var} "${${part_var}}")
  endif()
endmacro()

# One example's part of what kqtool printed, against what the guide shows;
# a difference is added to `failures`. `fresh`: run in a folder of its own.
function(compare n text out want_messages want_description want_boxes fresh)
  # The caret and the bar lines of --caret are not part of what is shown.
  string(REGEX REPLACE "--- (caret|bar): [^\n]*\n" "" out "${out}")
  cut_section(out description "--- answer.txt\n")
  # What the Description window shows after the example.
  cut_section(out description_window "--- description\n")
  set(want_description_window "${want_description}")
  if(NOT fresh AND want_description STREQUAL "")
    set(want_description_window "${description_window}")
  endif()
  if(description STREQUAL "")
    set(want_description "")
  endif()
  set(boxes "")
  string(FIND "${out}" "\n--- " at)
  if(NOT at EQUAL -1)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${out}" ${from} -1 boxes)
    string(SUBSTRING "${out}" 0 ${at} out)
    string(REGEX REPLACE "(^|\n)--- " "\\1" boxes "${boxes}")
    string(REGEX REPLACE "\n$" "" boxes "${boxes}")
  endif()
  string(REGEX REPLACE "^\n" "" messages "${out}")
  string(REGEX REPLACE "\n$" "" messages "${messages}")
  set(bad "")
  foreach(part messages description description_window boxes)
    if(NOT "${${part}}" STREQUAL "${want_${part}}")
      string(APPEND bad "\n  ${part}: the guide shows\n[${want_${part}}]\n  the program gives\n[${${part}}]")
    endif()
  endforeach()
  if(bad)
    set(failures "${failures}\nexample ${n}:\n${text}${bad}" PARENT_SCOPE)
  endif()
endfunction()

function(fresh_folder dir)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${data_files} DESTINATION ${dir})
endfunction()

set(records_dir ${WORK}/records)
fresh_folder(${records_dir})

function(run_records run show want)
  string(REPLACE "|" ";" commands "${run}")
  set(out "")
  foreach(command IN LISTS commands)
    separate_arguments(argv UNIX_COMMAND "${command}")
    execute_process(COMMAND ${KQTOOL} records ${argv} WORKING_DIRECTORY ${records_dir}
      OUTPUT_VARIABLE one ERROR_VARIABLE errors RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      set(failures "${failures}\nrecords ${command}: kqtool exited with ${rc}: ${one}${errors}" PARENT_SCOPE)
      return()
    endif()
    string(APPEND out "${one}")
  endforeach()
  if(show)
    file(READ ${records_dir}/${show} out)
    string(REPLACE "\r" "" out "${out}")
  else()
    string(REGEX REPLACE "(^|\n)(imported|replaced)\\([^\n]*" "" out "${out}")
  endif()
  string(REGEX REPLACE "^\n+" "" out "${out}")
  string(REGEX REPLACE "\n+$" "" out "${out}")
  if(NOT "${out}" STREQUAL "${want}")
    set(failures "${failures}\nrecords ${run} ${show}: the guide shows\n[${want}]\n  the program gives\n[${out}]"
      PARENT_SCOPE)
  endif()
endfunction()

function(run_example n text caret answers want_messages want_description want_boxes)
  set(dir ${WORK}/example${n})
  fresh_folder(${dir})
  file(WRITE ${dir}/text.dlg "${text}\n")
  caret_of("${text}" "${caret}" caret)
  # GO in the command bar, as the user runs it.
  set(args dialogue ${dir}/text.dlg --caret ${caret} --description)
  if(NOT answers STREQUAL "")
    string(REPLACE "|" "\n" lines "${answers}")
    file(WRITE ${dir}/text.answers "${lines}\n")
    list(APPEND args --answers ${dir}/text.answers)
  endif()
  execute_process(COMMAND ${KQTOOL} ${args} WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(failures "${failures}\nexample ${n} (${text}): kqtool exited with ${rc}: ${errors}" PARENT_SCOPE)
    return()
  endif()
  compare(${n} "${text}" "${out}" "${want_messages}" "${want_description}" "${want_boxes}" TRUE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Keeps an example for the session run: ex<N>_text, _caret, _answers,
# _messages, _description, _boxes.
macro(keep_example n)
  foreach(part text caret answers messages description boxes)
    set(ex${n}_${part} "${ex_${part}}")
  endforeach()
endmacro()

foreach(block IN LISTS blocks)
  string(REGEX MATCH "^<pre class=\"kq-([a-z]+)\"([^>]*)>([^<]*)</pre>$" m "${block}")
  set(kind "${CMAKE_MATCH_1}")
  set(attrs "${CMAKE_MATCH_2}")
  decode("${CMAKE_MATCH_3}" text)
  decode("${attrs}" rattrs)
  if(kind STREQUAL "file" AND rattrs MATCHES "data-name=\"([^\"]*)\"")
    file(WRITE ${records_dir}/${CMAKE_MATCH_1} "${text}\n")
  elseif(kind STREQUAL "records" AND rattrs MATCHES "data-run=\"([^\"]*)\"")
    set(run "${CMAKE_MATCH_1}")
    set(show "")
    if(rattrs MATCHES "data-show=\"([^\"]*)\"")
      set(show "${CMAKE_MATCH_1}")
    endif()
    run_records("${run}" "${show}" "${text}")
  elseif(kind STREQUAL "type")
    if(pending)
      run_example(${examples} "${ex_text}" "${ex_caret}" "${ex_answers}" "${ex_messages}" "${ex_description}" "${ex_boxes}")
      keep_example(${examples})
    endif()
    math(EXPR examples "${examples} + 1")
    set(pending TRUE)
    set(ex_text "${text}")
    set(ex_caret "")
    set(ex_answers "")
    if(attrs MATCHES "data-caret=\"([^\"]*)\"")
      set(ex_caret "${CMAKE_MATCH_1}")
    endif()
    if(attrs MATCHES "data-answers=\"([^\"]*)\"")
      set(ex_answers "${CMAKE_MATCH_1}")
    endif()
    set(ex_messages "")
    set(ex_description "")
    set(ex_boxes "")
  elseif(kind MATCHES "^(messages|description|boxes)$" AND pending)
    set(ex_${kind} "${text}")
  else()
    set(failures "${failures}\na kq-${kind} block outside an example")
  endif()
endforeach()
if(pending)
  run_example(${examples} "${ex_text}" "${ex_caret}" "${ex_answers}" "${ex_messages}" "${ex_description}" "${ex_boxes}")
  keep_example(${examples})
endif()
if(examples EQUAL 0)
  message(FATAL_ERROR "no example found in ${GUIDE}")
endif()

# Every example in order in one session.
set(dir ${WORK}/session)
fresh_folder(${dir})
set(args dialogue --description)
set(all_answers "")
foreach(n RANGE 1 ${examples})
  file(WRITE ${dir}/example${n}.txt "${ex${n}_text}\n")
  caret_of("${ex${n}_text}" "${ex${n}_caret}" caret)
  if(n EQUAL 1)
    list(APPEND args ${dir}/example${n}.txt --caret ${caret})
  else()
    list(APPEND args --next ${caret} ${dir}/example${n}.txt)
  endif()
  if(NOT ex${n}_answers STREQUAL "")
    string(REPLACE "|" "\n" lines "${ex${n}_answers}")
    string(APPEND all_answers "${lines}\n")
  endif()
endforeach()
if(NOT all_answers STREQUAL "")
  file(WRITE ${dir}/session.answers "${all_answers}")
  list(APPEND args --answers ${dir}/session.answers)
endif()
execute_process(COMMAND ${KQTOOL} ${args} WORKING_DIRECTORY ${dir}
  OUTPUT_VARIABLE out ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  set(failures "${failures}\nthe examples in one session: kqtool exited with ${rc}: ${errors}")
else()
  set(n 1)
  while(TRUE)
    string(FIND "${out}" "--- next\n" at)
    if(at EQUAL -1)
      set(part "${out}")
    else()
      string(SUBSTRING "${out}" 0 ${at} part)
      math(EXPR from "${at} + 9")
      string(SUBSTRING "${out}" ${from} -1 out)
    endif()
    if(n GREATER examples)
      set(failures "${failures}\nthe session printed more steps than there are examples")
      break()
    endif()
    set(before_failures "${failures}")
    compare(${n} "${ex${n}_text}" "${part}" "${ex${n}_messages}" "${ex${n}_description}" "${ex${n}_boxes}" FALSE)
    if(NOT failures STREQUAL before_failures)
      string(LENGTH "${before_failures}" len)
      string(SUBSTRING "${failures}" ${len} -1 added)
      set(failures "${before_failures}\nin one session, after the examples before it:${added}")
    endif()
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR n "${n} + 1")
  endwhile()
  if(NOT n EQUAL examples)
    set(failures "${failures}\nthe session ran ${n} of ${examples} examples")
  endif()
endif()
if(failures)
  message(FATAL_ERROR "${examples} examples, these differ:${failures}")
endif()
message(STATUS "${examples} examples of the guide give what it shows, apart and in one session")
