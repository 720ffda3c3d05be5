# Configures a second build with another SITE, builds only site_test there and runs it.
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G Ninja
                        -DVELMORA_SITE=${SITE} -DVELMORA_DIST_DIR=${BINARY}/dist
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
    message(FATAL_ERROR "configuring with VELMORA_SITE=${SITE} failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY}" --target site_test RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "building site_test with VELMORA_SITE=${SITE} failed")
endif()
execute_process(COMMAND "${BINARY}/tests/config/site_test" RESULT_VARIABLE rc)
if(rc)
    message(FATAL_ERROR "the copies of SITE disagree in the build for ${SITE}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "site_test passed for ${SITE}")
