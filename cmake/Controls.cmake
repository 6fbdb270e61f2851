# The controls, from the one list in data/controls.txt, as the help overlay's C array and as the
# manual page's entries.

set(CONTROLS_LIST ${PROJECT_SOURCE_DIR}/data/controls.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CONTROLS_LIST})
file(STRINGS ${CONTROLS_LIST} control_lines REGEX "^[^#]")

set(CONTROLS_C "")
set(CONTROLS_MAN "")
foreach(line IN LISTS control_lines)
  string(FIND "${line}" "\t" tab)
  string(SUBSTRING "${line}" 0 ${tab} input)
  math(EXPR after "${tab} + 1")
  string(SUBSTRING "${line}" ${after} -1 action)
  foreach(text input action)
    string(REPLACE "\\" "\\\\" ${text}_c "${${text}}")
    string(REPLACE "\"" "\\\"" ${text}_c "${${text}_c}")
  endforeach()
  string(APPEND CONTROLS_C "    {\"${input_c}\", \"${action_c}\"},\n")
  # Keys in bold, inputs in words as they are.
  if(input MATCHES "^(. )*.$")
    set(input_man "\\fB${input}\\fR")
  else()
    set(input_man "${input}")
  endif()
  string(APPEND CONTROLS_MAN ".TP\n${input_man}\n${action}\n")
endforeach()
