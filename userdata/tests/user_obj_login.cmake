# The sign-in job, the class model and the service-state agent against the
# stand-in service, each executable on the process-wide user object and web
# client as the program has them. Offline and removable-drive sign-ins keep
# state for the whole process, so each has an executable of its own.
function(brelo_userdata_standin_test name)
  cmake_parse_arguments(S "" "CHILD_CASES" "LABELS" ${ARGN})
  brelo_add_test(${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
    LIBS brelo_userdata brelo_service brelo_standin_service brelo_standin_service_testing
    LABELS ${S_LABELS}
    CHILD_CASES "${S_CHILD_CASES}")
  brelo_embed_brand(${name})
  add_dependencies(${name} standin-service)
endfunction()

brelo_userdata_standin_test(user_obj_login_test LABELS processes threads)
brelo_userdata_standin_test(user_obj_offline_login_test LABELS processes threads parsers)
brelo_userdata_standin_test(user_obj_udisk_login_test LABELS processes parsers CHILD_CASES "UDiskSignInChild.*")
brelo_userdata_standin_test(user_obj_classes_test LABELS processes threads)

# From the sign-in button's call to 1124 over loopback.
brelo_add_bench(user_obj_sign_in_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/user_obj_sign_in_bench.cpp
  LIBS brelo_userdata brelo_service brelo_standin_service brelo_standin_service_testing)
if(TARGET user_obj_sign_in_bench)
  brelo_embed_brand(user_obj_sign_in_bench)
  add_dependencies(user_obj_sign_in_bench standin-service)
endif()
