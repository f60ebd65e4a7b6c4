// The stand-in's endpoints, one file per group of service operations
// (endpoints_<group>.cpp), each adding its own to the table.
#pragma once

#include "standins/service/standin_call.h"

namespace standin {

void AddAccountEndpoints(EndpointTable& table);
void AddClassEndpoints(EndpointTable& table);

inline void AddAllEndpoints(EndpointTable& table) {
  AddAccountEndpoints(table);
  AddClassEndpoints(table);
}

}  // namespace standin
