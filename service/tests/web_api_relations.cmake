# Tests of the class changes, the service state and subscription, and the
# school search and class work report, each against the stand-in.
brelo_service_standin_test(web_api_class_changes_test LABELS parsers processes)
brelo_service_standin_test(web_api_services_test LABELS parsers processes)
brelo_service_standin_test(web_api_schools_test LABELS parsers processes)
