# A whole offline session: the relation cache an online session left behind,
# reopened by a new client with no service to ask.
brelo_service_standin_test(web_api_offline_test LABELS parsers processes)
