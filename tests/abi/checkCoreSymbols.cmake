# tests/abi/checkCoreSymbols.cmake: checks the dynamic symbol table of libnlscore
# (cmake -P; LIBRARY = path of the shared library, INTERFACE_HEADER = nls.h,
# TEST_HEADER = nlsTest.h). The library must export every name the interface
# header marks NLS_API and nothing else: above all, none of the test header's
# controls, which would let any program linked with the product make NLS
# operations fail.
cmake_minimum_required(VERSION 3.25)
foreach(variable LIBRARY INTERFACE_HEADER TEST_HEADER)
  if(NOT ${variable})
    message(FATAL_ERROR "pass -D${variable}=<path>")
  endif()
endforeach()
find_program(NM nm REQUIRED)

# The names a header declares with NLS_API at the start of a line: functions and
# data, the identifier just before the first '(', '[' or ';' of the declaration.
function(exported_names header out)
  file(READ "${header}" text)
  string(REGEX MATCHALL "\nNLS_API[ \t][^;(\\[]*" declarations "\n${text}")
  set(names)
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ \t\n]*$" _ "${declaration}")
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "${header} declares nothing with NLS_API")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
exported_names("${INTERFACE_HEADER}" interface)
exported_names("${TEST_HEADER}" controls)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE defined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${defined}")
set(defined_names)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(NOT line STREQUAL "")
    # The last field is the name, with any @version suffix.
    string(REGEX REPLACE "^.* " "" name "${line}")
    string(REGEX REPLACE "@.*$" "" name "${name}")
    list(APPEND defined_names "${name}")
  endif()
endforeach()

# Symbols the linker defines in every shared object.
set(linker _init _fini _edata _end __bss_start)
set(failures)
foreach(name IN LISTS defined_names)
  if(name IN_LIST controls)
    list(APPEND failures "exports test control ${name}")
  elseif(name IN_LIST interface OR name IN_LIST linker OR name MATCHES "^__(asan|odr_asan|ubsan|sanitizer)")
    # The interface; linker symbols; sanitizer instrumentation in the sanitizer build.
  else()
    list(APPEND failures "exports ${name}")
  endif()
endforeach()
foreach(name IN LISTS interface)
  if(NOT name IN_LIST defined_names)
    list(APPEND failures "does not export ${name}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
list(LENGTH interface count)
message(STATUS "${LIBRARY}: the ${count} names of the interface exported, no test control, no stray symbol")
