// The tables of the stand-in service. Endpoints read and write them; the
// demo data fills them on first start.
#pragma once

#include "standins/service/standin_store.h"

namespace standin {

// Creates the missing tables; false with the store's error when SQLite refuses.
bool CreateSchema(StandinStore& store);

}  // namespace standin
