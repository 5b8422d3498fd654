# The loopback HTTPS server of the tests speaks TLS through OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(velmar_core_tests PRIVATE OpenSSL::SSL OpenSSL::Crypto)
