# Copies the help sources into a staging folder for chmcmd, which stops at the first file of
# the project's [FILES] list that does not exist. Such entries are dropped with a warning, so
# that the help file is built from the pages that are there; the help tests report any page
# of the contents or of the list that the built file lacks.
# Usage: cmake -DSOURCE=help-folder -DSTAGE=staging-folder -DPROJECT_FILE=name.hhp -P StageHelp.cmake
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
