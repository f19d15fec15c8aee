# Fails, naming each file, when a source of ours differs from what clang-format makes of it
# under the repository's .clang-format.
set(folders platform drive components decentry capture comms files paramdb view panels dialogs
    automation output app tools tests bench fuzz)
set(unformatted "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror "${source}"
                    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(NOT result EQUAL 0)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      string(APPEND unformatted "  ${shown}\n")
    endif()
  endforeach()
endforeach()
if(unformatted)
  message(FATAL_ERROR "Not formatted (run clang-format -i on them):\n${unformatted}")
endif()
message(STATUS "Every source follows .clang-format.")
