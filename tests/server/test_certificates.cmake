# Certificates for the HTTPS servers that tests start: a CA the client trusts with a
# certificate for 127.0.0.1, and a second, unrelated pair that it does not trust.
include_guard(GLOBAL)
set(VEILGATE_TEST_TLS_TRUSTED ${CMAKE_BINARY_DIR}/test-tls/trusted)
set(VEILGATE_TEST_TLS_UNTRUSTED ${CMAKE_BINARY_DIR}/test-tls/untrusted)
foreach(dir IN ITEMS ${VEILGATE_TEST_TLS_TRUSTED} ${VEILGATE_TEST_TLS_UNTRUSTED})
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/server/make-certificates ${dir}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
