// The stand-in's endpoints, one file per group of service operations
// (endpoints_<group>.cpp), each adding its own to the table.
#pragma once

#include "standins/service/standin_call.h"

namespace standin {

// Declared only, so AddUpdateEndpoints can take a pointer to it without this header including its
// definition.
class UpdateFaults;

// Each adds its group's routes to the table. For example, AddBookEndpoints adds four token-guarded
// GET routes on the work host.
void AddAccountEndpoints(EndpointTable& table);
void AddClassEndpoints(EndpointTable& table);
void AddServiceEndpoints(EndpointTable& table);
void AddSchoolEndpoints(EndpointTable& table);
void AddPhoneEndpoints(EndpointTable& table);
void AddRegistrationEndpoints(EndpointTable& table);
void AddBookEndpoints(EndpointTable& table);
void AddMessageEndpoints(EndpointTable& table);
void AddVideoWorkEndpoints(EndpointTable& table);
void AddHomeworkEndpoints(EndpointTable& table);
void AddWorkEventEndpoints(EndpointTable& table);
void AddPackageEndpoints(EndpointTable& table);
void AddUnitTestEndpoints(EndpointTable& table);
void AddCorrectionEndpoints(EndpointTable& table);
void AddDownloadEndpoints(EndpointTable& table);
void AddAdviserImageEndpoints(EndpointTable& table);
void AddMessageImageEndpoints(EndpointTable& table);
void AddAvatarUploadEndpoints(EndpointTable& table);
void AddToolsEndpoints(EndpointTable& table);
void AddScoreImageEndpoints(EndpointTable& table);
// The update host's program release; faults, when given, are the test
// control's (nothing without --test-control).
void AddUpdateEndpoints(EndpointTable& table, UpdateFaults* faults);

// Registers each group listed above except the update host's. AddUpdateEndpoints needs an
// UpdateFaults pointer that this function does not have, so it is not called here.
inline void AddAllEndpoints(EndpointTable& table) {
  AddAccountEndpoints(table);
  AddClassEndpoints(table);
  AddServiceEndpoints(table);
  AddSchoolEndpoints(table);
  AddPhoneEndpoints(table);
  AddRegistrationEndpoints(table);
  AddBookEndpoints(table);
  AddMessageEndpoints(table);
  AddVideoWorkEndpoints(table);
  AddHomeworkEndpoints(table);
  AddWorkEventEndpoints(table);
  AddPackageEndpoints(table);
  AddUnitTestEndpoints(table);
  AddCorrectionEndpoints(table);
  AddDownloadEndpoints(table);
  AddAdviserImageEndpoints(table);
  AddMessageImageEndpoints(table);
  AddAvatarUploadEndpoints(table);
  AddToolsEndpoints(table);
  AddScoreImageEndpoints(table);
}

}  // namespace standin
