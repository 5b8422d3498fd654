# The loopback HTTPS server of the tests speaks TLS through OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(velmar_core_tests PRIVATE OpenSSL::SSL OpenSSL::Crypto)

# A helper program the tests run as a child process (strace, crash and Secret Service
# tests). It speaks through the same bridge harness as the in-process tests.
add_executable(velmar_test_helper
  helpers/velmar_test_helper.cpp
  support/bridge_harness.cpp
  support/fake_platform.cpp
  support/stored_ui_fixture.cpp)
target_link_libraries(velmar_test_helper PRIVATE velmar_core)
target_include_directories(velmar_test_helper PRIVATE . ../core)
add_dependencies(velmar_core_tests velmar_test_helper)
target_compile_definitions(velmar_core_tests PRIVATE VELMAR_TEST_HELPER="$<TARGET_FILE:velmar_test_helper>")
target_include_directories(velmar_core_tests PRIVATE helpers)
