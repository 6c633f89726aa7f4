# Fails when the committed fixture differs from what the generator makes now.
execute_process(COMMAND ${MAKER} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qdrec-make-fixture failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FIXTURE} ${OUT} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
    message(FATAL_ERROR "${FIXTURE} is not what qdrec-make-fixture makes now: remake it")
endif()
