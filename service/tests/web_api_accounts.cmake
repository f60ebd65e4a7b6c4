# Tests of the account and user, phone and sign-up, and student registration
# operations against the stand-in service. Sorted after service.cmake, whose
# brelo_service_standin_test they use.
brelo_service_standin_test(web_api_accounts_test LABELS parsers processes)
# The refused-token notice is answered on a window thread of its own.
brelo_service_standin_test(web_api_phone_test LABELS parsers processes threads)
brelo_service_standin_test(web_api_registration_test LABELS parsers processes)
