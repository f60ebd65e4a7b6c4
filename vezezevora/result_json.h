// The two JSON texts the library hands out: the result of a recognition or
// card query, and a learnt card template (also the stored form).
#pragma once

#include <string>

#include "vezezevora/card_result_record.h"
#include "vezezevora/card_template.h"

// {"ret":..,"msg":"","data":{...}}. record may be null (no record members);
// a non-empty filedetail goes in unchanged as "data"."filedetail" and throws
// TextException when it is not bracketed as an object or array.
std::string MakeResultJson(const std::string& filedetail, int ret, const std::string& answerCode,
                           const CardResultRecord* record);

std::string MakeTemplateJson(const CardTemplate& cardTemplate);
