# tests/abi/checkSymbols.cmake: checks the dynamic symbol table of liblxu (cmake -P,
# LIBRARY = path of the shared library). Fails on any defined symbol that is not an
# interface function, and on any imported allocator: lxu allocates only through
# the callbacks of the NLS global area.
cmake_minimum_required(VERSION 3.25)
if(NOT LIBRARY)
  message(FATAL_ERROR "pass -DLIBRARY=<path of liblxu>")
endif()
find_program(NM nm REQUIRED)

set(interface
  lxuGetCtx lxuFreCtx lxuCvtToCtx lxuGetTxtHnd lxuMatItemHnd lxuModTxtHnd
  lxu4TstClass lxu4Property lxu4TstClsIsCompatibleChar lxu4TstClsXMLPubidChar0
  lxu4CnvCase lxu4Decomposition lxu4GCombiningClass lxu4GNumValue lxu4CvCplrChar
  lxu4GUb1AbstChar lxu4PUb1AbstChar lxu4SchChar
  lxuStrLen lxuCpStr lxuCpCplrStr lxuCpChar lxuVldStr
  lxuAddToStr lxuRmFromStr lxuPadStr lxuTrimStr
  lxuCmpBinStr lxuCmpCplrStrBin lxuCmpStr lxuStrCol
  lxuDecomposition lxuCanonicalize lxuComposition lxuCnvCase
  lxuCntCodepointGivenElement lxuCntElementGivenCodepoint
  lxuCnvIntToNumStr lxuCnvNumStrToInt
  lxuSchBoundary lxuSchPattern lxuSchSet
  lxuZelIdentifier lxuXmlIdConv
  lxumsicmt lxumsgbcmt)
# Symbols the linker defines in every shared object.
set(linker _init _fini _edata _end __bss_start)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE defined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY}
  OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

# The last field of an nm line is the symbol name, with any @version suffix.
function(symbol_names text out)
  string(REPLACE "\n" ";" lines "${text}")
  set(names)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "^.* " "" name "${line}")
    string(REGEX REPLACE "@.*$" "" name "${name}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

symbol_names("${defined}" defined_names)
symbol_names("${undefined}" undefined_names)

set(failures)
set(exported 0)
foreach(name IN LISTS defined_names)
  if(name IN_LIST interface)
    math(EXPR exported "${exported} + 1")
  elseif(name IN_LIST linker OR name MATCHES "^__(asan|odr_asan|ubsan|sanitizer)")
    # Linker symbols; sanitizer instrumentation in the sanitizer build.
  else()
    list(APPEND failures "exports ${name}")
  endif()
endforeach()

set(allocators malloc calloc realloc reallocarray free aligned_alloc posix_memalign
  memalign valloc pvalloc strdup strndup)
foreach(name IN LISTS undefined_names)
  # operator new / new[] / delete / delete[] in every overload.
  if(name IN_LIST allocators OR name MATCHES "^_Zn[wa]" OR name MATCHES "^_Zd[la]")
    list(APPEND failures "imports allocator ${name}")
  endif()
endforeach()

if(exported EQUAL 0)
  list(APPEND failures "exports none of its interface functions")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
message(STATUS "${LIBRARY}: ${exported} interface functions exported, no stray symbols, no allocator imported")
