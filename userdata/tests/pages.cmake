# The copy page and the copy prompt are windows: the user data links the
# program's controls.
target_link_libraries(brelo_userdata PUBLIC brelo_ui)
