# Renders the manual page as `man` shows it and fails on any warning of the formatter, on a page
# that does not show the project's version, and on a diagnostic of the program that the page
# does not list.
#   cmake -DPAGE=build/tobrel.1 -DVERSION=2.1.0 -DSOURCES=src -P tests/manual_page.cmake
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is needed to render the manual page (Debian: groff-base)")
endif()

# Plain text (-P-cbou: no bold, underline or overstrike), so that the page can be searched.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -P-cbou ${PAGE}
                OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff exited with ${status}:\n${warnings}")
endif()

if(NOT rendered MATCHES "\ntobrel ${VERSION} ")
  message(FATAL_ERROR "the page's footer does not show tobrel ${VERSION}")
endif()

# Every fault the program can name is declared as a FAULT_ constant.
file(GLOB_RECURSE headers ${SOURCES}/*.h)
foreach(header IN LISTS headers)
  file(STRINGS ${header} declarations REGEX "FAULT_[A-Z_]+ = \"")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE ".*= \"([^\"]*)\".*" "\\1" fault "${declaration}")
    string(FIND "${rendered}" "\n       ${fault}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the page's DIAGNOSTICS do not list \"${fault}\" (${header})")
    endif()
  endforeach()
endforeach()
