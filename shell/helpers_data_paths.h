// Where homework and answer files live under the data path
// (<work root>/<project name>/Data) and the keys that name their records.
// userId is the signed-in account's id. A name that would leave its folder
// (empty, ".", "..", holding '/', '\' or NUL) gives an empty path.
#pragma once

#include <string>
#include <utility>

// <skin folder>brandRelatedImage/log.png
std::string GetBrandLogoImagePath();

// <data path>/<user>/MyJob/<name> for module 1, .../AutoLearning/<name> for
// any other module.
std::string GetHomeworkFolder(long userId, int module, const std::string& name);

// <data path>/<user>/UnitTest/<class id>/<code id>
std::string GetUnitTestFolder(long userId, long classId, long codeId);
// The same for a (code id, class id) pair.
std::string GetUnitTestFolderOf(long userId, const std::pair<long, long>& codeAndClassId);

// <unit-test folder>/answer_CardC.html
std::string GetVezezeVoraHtmlPath(long userId, long classId, long codeId);

// "%ld_%ld_%s" and "%ld_%s_%s".
std::string MakeRecordKey(long first, long second, const std::string& text);
std::string MakeWorkKey(long number, const std::string& first, const std::string& second);
