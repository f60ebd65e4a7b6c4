# The task pool and the wait queue.
brelo_add_test(task_pool_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/task_pool_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/task_pool_wait_queue_test.cpp
  LIBS brelo_shell
  LABELS threads)
