# Tests of the site-message and the video-work operations against the
# stand-in service. Sorted after service.cmake, whose
# brelo_service_standin_test they use.
brelo_service_standin_test(web_api_messages_test LABELS parsers processes)
brelo_service_standin_test(web_api_video_test LABELS parsers processes)
