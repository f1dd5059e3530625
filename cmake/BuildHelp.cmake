# Compiles the help sources into one help file.
# Usage: cmake -DCHMCMD=path -DSOURCE=help-folder -DSTAGE=staging-folder -DPROJECT_FILE=name.hhp
#              -DOUTPUT=path-of-the-help-file -P BuildHelp.cmake
# chmcmd stops at the first file of the project's [FILES] list that does not exist, so the
# sources are staged first with such entries dropped (with a warning): the help file is built
# from the pages that are there, and the help tests report any page of the contents or of the
# list that the built file lacks. chmcmd also reports every anchor of a page in a subfolder as
# undefined, wrongly (the viewer finds them); those lines are dropped, and the help tests check
# the anchors instead.
file(REMOVE_RECURSE "${STAGE}")
file(COPY "${SOURCE}/" DESTINATION "${STAGE}" PATTERN "CMakeLists.txt" EXCLUDE)
file(STRINGS "${SOURCE}/${PROJECT_FILE}" lines)
set(out "")
set(in_files FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[")
    set(in_files FALSE)
    if(line STREQUAL "[FILES]")
      set(in_files TRUE)
    endif()
  elseif(in_files AND NOT line STREQUAL "" AND NOT EXISTS "${SOURCE}/${line}")
    message(WARNING "help page ${line} is missing; the help file is built without it")
    continue()
  endif()
  string(APPEND out "${line}\n")
endforeach()
file(WRITE "${STAGE}/${PROJECT_FILE}" "${out}")

get_filename_component(compiled "${PROJECT_FILE}" NAME_WE)
set(compiled "${STAGE}/${compiled}.chm")
execute_process(COMMAND "${CHMCMD}" --verbosity 0 "${PROJECT_FILE}" WORKING_DIRECTORY "${STAGE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
string(REGEX REPLACE "Error: Anchor [^\n]* undefined; first use [^\n]*\n" "" log "${log}")
string(REGEX REPLACE "chmcmd, a CHM compiler[^\n]*\n?" "" log "${log}")
string(STRIP "${log}" log)
if(log)
  message("${log}")
endif()
if(NOT result EQUAL 0 OR NOT EXISTS "${compiled}")
  message(FATAL_ERROR "chmcmd failed (${result})")
endif()
file(SIZE "${compiled}" size)
if(size EQUAL 0)
  message(FATAL_ERROR "chmcmd wrote an empty help file")
endif()
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${compiled}" "${OUTPUT}")
