# Included by tests/CMakeLists.txt. The host tests load the built pvlink.so and run the
# built tessctl, so they build after them; test_host also loads a library that lacks one
# of the seven functions, as an older host's library would.
add_library(pvlink_partial MODULE ${CMAKE_CURRENT_LIST_DIR}/partial_pvlink.c)
set_target_properties(pvlink_partial PROPERTIES
  PREFIX "" OUTPUT_NAME pvlink LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/partial-host)
foreach(t test_host test_hostsim)
  if(TARGET ${t})
    add_dependencies(${t} pvlink tessctl pvlink_partial)
  endif()
endforeach()
# The table's own test (two mappings of one file racing) uses the host's table code; the
# companion programs' tests run the built harvex and pvwatch and use their code.
if(TARGET test_hostsim)
  target_link_libraries(test_hostsim PRIVATE hostsim_tagtable hostsim_harvex hostsim_pvwatch)
  add_dependencies(test_hostsim harvex velmora_demo_config)
  if(TARGET pvwatch) # a build without widgets has no monitor to start
    add_dependencies(test_hostsim pvwatch)
    target_compile_definitions(test_hostsim PRIVATE VELMORA_HAVE_PVWATCH=1)
  endif()
endif()
