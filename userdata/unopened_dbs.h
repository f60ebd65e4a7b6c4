// What the teacher is told of the per-user databases a sign-in could not
// open (ZUserObj::TakeUnopenedDbs): which records are missing from this
// session, and that the files were left as they were.
#pragma once

#include <string>
#include <vector>

// One line a database: its file name and the records it holds; a file this
// program does not know is named alone. Empty for no database.
std::string UnopenedDbsNotice(const std::vector<std::string>& fileNames);
