# The host program's tests (included from tests/CMakeLists.txt).

nuvora_add_test(test_host_rules test_host_rules.cpp)
target_link_libraries(test_host_rules PRIVATE host_rules)

# The engine layer, the window and the plug-ins in this process, with the app's entry linked in
# (the real program loads it from data/; test_host_program covers that path).
nuvora_add_test(test_host_engine LAYER app_root test_host_engine.cpp
  ${PROJECT_SOURCE_DIR}/app/entry/app_entry.cpp)
target_link_libraries(test_host_engine PRIVATE solvane_engine)
target_compile_definitions(test_host_engine PRIVATE NUVORA_BUILD_ROOT="${CMAKE_BINARY_DIR}")

# A library that has the entry point but answers for another contract version.
add_library(test_host_fake_app MODULE test_host_fake_app.cpp)
set_target_properties(test_host_fake_app PROPERTIES PREFIX "")

# The real program as the user starts it, headless, against the local platform server.
if(WIN32)
  nuvora_skip_test(test_host_program "its Linux file names (solvane, data/app.so, the Qt test \
library) and its own start of the local platform server are not yet ported to Windows")
else()
  nuvora_add_test(test_host_program LAYER app_platform test_host_program.cpp)
  target_compile_definitions(test_host_program PRIVATE
    SOLVANE_PATH="$<TARGET_FILE:solvane>"
    FAKE_APP_PATH="$<TARGET_FILE:test_host_fake_app>"
    LOCAL_PLATFORM_PATH="$<TARGET_FILE:local_platform>")
  add_dependencies(test_host_program solvane test_host_fake_app local_platform)
  set_tests_properties(test_host_program PROPERTIES RESOURCE_LOCK local_platform_port)
endif()

# One hub per user: the lock and socket, and the real program's second start.
nuvora_add_test(test_single_instance test_single_instance.cpp)
target_link_libraries(test_single_instance PRIVATE solvane_instance)
target_compile_definitions(test_single_instance PRIVATE SOLVANE_PATH="$<TARGET_FILE:solvane>")
add_dependencies(test_single_instance solvane)

if(WIN32)
  # The host's Windows side through the real system: a real window (the Windows platform
  # plug-in), with the program's resources linked in for its icon and a child that attaches to
  # consoles as solvane does.
  # A GUI program like solvane: it starts without a console of its own.
  add_executable(test_host_console_child WIN32 test_host_console_child.cpp)
  target_link_libraries(test_host_console_child PRIVATE host_win32 nuvora_settings)
  nuvora_add_test(test_host_win32 test_host_win32.cpp
    ${PROJECT_SOURCE_DIR}/host/resources/solvane.rc)
  target_link_libraries(test_host_win32 PRIVATE solvane_engine)
  target_compile_definitions(test_host_win32 PRIVATE
    SOLVANE_PATH="$<TARGET_FILE:solvane>"
    CONSOLE_CHILD_PATH="$<TARGET_FILE:test_host_console_child>")
  add_dependencies(test_host_win32 solvane test_host_console_child)
  set_tests_properties(test_host_win32 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=windows")
endif()

if(WIN32)
  # On Windows every run of the real program keeps its preferences in the user's one roaming
  # app-data folder: those runs take turns.
  set_tests_properties(test_host_program test_single_instance PROPERTIES
    RESOURCE_LOCK user_app_data)
endif()
