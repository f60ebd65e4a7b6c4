# The answer-card review page is a page of the main frame: the correction
# engine links the program's controls.
target_link_libraries(brelo_correct PUBLIC brelo_ui)
