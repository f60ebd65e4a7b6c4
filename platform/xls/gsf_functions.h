// libgsf, opened when the first workbook is saved rather than at every start
// of the programs that can export one: the functions the compound file calls,
// typed by libgsf's own headers.
#pragma once

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>

#include <string>

namespace xls {

inline constexpr char kGsfLibraryName[] = "libgsf-1.so.114";

struct GsfFunctions {
  decltype(&::gsf_output_stdio_new) gsf_output_stdio_new;
  decltype(&::gsf_outfile_msole_new) gsf_outfile_msole_new;
  decltype(&::gsf_outfile_new_child) gsf_outfile_new_child;
  decltype(&::gsf_output_write) gsf_output_write;
  decltype(&::gsf_output_close) gsf_output_close;
  decltype(&::gsf_output_is_closed) gsf_output_is_closed;
  decltype(&::gsf_output_error) gsf_output_error;
  decltype(&::gsf_output_set_error) gsf_output_set_error;
};

// The table, the library opened and every function bound on the first call;
// null, with the dynamic loader's reason in *why, when libgsf or one of its
// functions is missing. Any thread.
const GsfFunctions* Gsf(std::string* why);

// The file Gsf opens, kGsfLibraryName unless a test named an absent one
// before the first Gsf call.
void SetGsfLibraryName(const std::string& name);

}  // namespace xls
