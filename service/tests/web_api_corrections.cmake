# Tests of the correction-result and correction-submission operations
# against the stand-in service. Sorted after service.cmake, whose
# brelo_service_standin_test they use.
brelo_service_standin_test(web_api_corrections_test LABELS parsers processes)
