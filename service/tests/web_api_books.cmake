# The book operations against the stand-in: the wizard's books, catalogues
# and chapter resources, the self-study ones with their caches in the work
# records, and paper data.
brelo_service_standin_test(web_api_books_test LABELS parsers processes)
