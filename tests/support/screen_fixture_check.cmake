# Fails when a screen test could run its script outside the screen test fixture,
# whose guard would then not see it: a memory terminal installed directly, a test
# without a fixture, or a fixture of its own.
#   cmake -DDIR=<screen tests folder> -P screen_fixture_check.cmake
file(GLOB sources ${DIR}/*_test.cpp)
set(found "")
foreach(src ${sources})
  file(STRINGS ${src} hits REGEX "TMemoryTerminal::Install\\(|^TEST\\(|public ::testing::(Test|TestWithParam)")
  foreach(hit ${hits})
    string(APPEND found "\n  ${src}: ${hit}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "screen tests outside the screen test fixture (support/app_fixture.h):${found}")
endif()
