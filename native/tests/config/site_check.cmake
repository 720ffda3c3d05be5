# The configure-time check of VELMORA_SITE: each value is configured in a small project that only
# runs the check, and must be accepted or refused with the message as the table says.
set(cases
    # value                          test build  accepted
    "https://store.example|OFF|YES"
    "https://a-b.store.example|OFF|YES"
    "https://store.test:8443|ON|YES"
    "https://store.test:8443|OFF|NO"
    "http://store.example|OFF|NO"
    "https://store.example/|OFF|NO"
    "https://store.example/shop|OFF|NO"
    "https://store.example?x=1|OFF|NO"
    "https://Store.Example|OFF|NO"
    "https://|OFF|NO"
    "store.example|OFF|NO"
    "https://user@store.example|OFF|NO"
    "https://-store.example|OFF|NO")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 value)
    list(GET fields 1 test_build)
    list(GET fields 2 expected)
    file(REMOVE_RECURSE "${BINARY}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" "-DVELMORA_SITE=${value}"
                "-DVELMORA_TEST_BUILD=${test_build}"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(expected AND rc)
        string(APPEND failures "\n  ${value} (test build ${test_build}) was refused: ${err}")
    elseif(NOT expected AND NOT rc)
        string(APPEND failures "\n  ${value} (test build ${test_build}) was accepted")
    elseif(NOT expected AND NOT err MATCHES "is not a store origin")
        string(APPEND failures "\n  ${value} was refused without the message: ${err}")
    endif()
endforeach()
file(REMOVE_RECURSE "${BINARY}")
if(failures)
    message(FATAL_ERROR "VELMORA_SITE check:${failures}")
endif()
