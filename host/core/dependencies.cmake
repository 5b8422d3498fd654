# Libraries the core links beyond JSON and Brotli.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
find_package(simdjson REQUIRED)
target_link_libraries(velmar_core PUBLIC PkgConfig::SODIUM PkgConfig::CURL PkgConfig::SECRET simdjson::simdjson)
