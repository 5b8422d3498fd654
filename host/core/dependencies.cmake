# Libraries the core links beyond JSON and Brotli. Each subsystem adds its own line.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(velmar_core PUBLIC PkgConfig::SODIUM)
