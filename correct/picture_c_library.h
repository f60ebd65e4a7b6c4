// The picture C module as the program uses it: libbrelo_picture_c.so
// (picture_c/picture_c_module.h) opened when the first picture C is stored,
// not loaded at every start, with OpenCV and the image codec behind it. By
// default the file beside the program.
#pragma once

#include <string>

#include "correct/picture_c/picture_c_module.h"

inline constexpr char kPictureCModuleName[] = "libbrelo_picture_c.so";

struct PictureCFunctions {
  decltype(&::brelo_picture_c_shrink) brelo_picture_c_shrink;
};

// The module's functions, the module opened on the first call for its path;
// null, with the dynamic loader's reason in *why, when it is missing or not
// the module. Tried once per path. Any thread.
const PictureCFunctions* PictureCModule(std::string* why);

// "<program folder>/libbrelo_picture_c.so" unless a test named the file the
// build made, or another.
std::string PictureCModulePath();
void SetPictureCModulePath(const std::string& path);
