# Each address of VEILGATE_SERVER_URL is a base address the program appends the start-up
# exchange's path to, over a checked secure connection: the https scheme, a host (a name, an
# IPv4 address or an IPv6 address in brackets) and an optional port, nothing else. A setting
# that breaks this stops the configuration instead of building a program that cannot ask.
string(REGEX MATCHALL "[^ \t]+" veilgate_server_addresses "${VEILGATE_SERVER_URL}")
if(NOT veilgate_server_addresses)
    message(FATAL_ERROR "VEILGATE_SERVER_URL holds no address.")
endif()
set(veilgate_server_host "([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])")
foreach(address IN LISTS veilgate_server_addresses)
    if(NOT address MATCHES "^https://${veilgate_server_host}(:([0-9]+))?$")
        message(FATAL_ERROR "VEILGATE_SERVER_URL: '${address}' is no base address of the form "
            "https://host or https://host:port.")
    endif()
    if(NOT CMAKE_MATCH_4 STREQUAL "" AND (CMAKE_MATCH_4 LESS 1 OR CMAKE_MATCH_4 GREATER 65535))
        message(FATAL_ERROR "VEILGATE_SERVER_URL: '${address}' has no port from 1 to 65535.")
    endif()
endforeach()
