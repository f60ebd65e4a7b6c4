# Tests of the work-event, comment and withdrawal operations against the
# stand-in service. Sorted after service.cmake, whose
# brelo_service_standin_test they use.
brelo_service_standin_test(web_api_events_test LABELS parsers processes)
