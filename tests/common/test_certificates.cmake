# Certificates for the HTTPS servers that tests and benchmarks start: a CA the client
# trusts with a certificate for 127.0.0.1, and a second, unrelated pair that it does not
# trust. Each including folder gets the variables; the files are made once.
set(VEILGATE_TEST_TLS_TRUSTED ${CMAKE_BINARY_DIR}/test-tls/trusted)
set(VEILGATE_TEST_TLS_UNTRUSTED ${CMAKE_BINARY_DIR}/test-tls/untrusted)
include_guard(GLOBAL)
foreach(dir IN ITEMS ${VEILGATE_TEST_TLS_TRUSTED} ${VEILGATE_TEST_TLS_UNTRUSTED})
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/server/make-certificates ${dir}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
