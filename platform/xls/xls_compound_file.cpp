// The compound file through libgsf: GsfOutfileMSOle (512-byte sectors) on a
// GsfOutputStdio, which writes a temporary file beside the target, renames
// it over the target when closed, and deletes it instead when an error is
// set on it. Every way out other than a finished save sets that error.
// libgsf is opened on the first save (gsf_functions.h); without it nothing
// is created and the save fails with the loader's reason.
#include "platform/xls/gsf_functions.h"
#include "platform/xls/xls_workbook.h"

namespace {

std::string ErrorOf(const GError* error, const char* fallback) {
  return error && error->message ? error->message : fallback;
}

// A GsfOutfile begins with its GsfOutput; the plain cast spares binding
// gsf_output_get_type, which GSF_OUTPUT() would call.
GsfOutput* AsOutput(GsfOutfile* outfile) { return reinterpret_cast<GsfOutput*>(outfile); }

// Only called while a file is open, which means the table was bound.
const xls::GsfFunctions& BoundGsf() { return *xls::Gsf(nullptr); }

}  // namespace

bool XlsCompoundFile::Create(const std::string& path) {
  Close();
  error_.clear();
  std::string why;
  const xls::GsfFunctions* gsf = xls::Gsf(&why);
  if (!gsf) {
    error_ = "libgsf cannot be loaded: " + why;
    return false;
  }
  GError* error = nullptr;
  sink_ = gsf->gsf_output_stdio_new(path.c_str(), &error);
  if (!sink_) {
    error_ = ErrorOf(error, "the file could not be created");
    g_clear_error(&error);
    return false;
  }
  root_ = gsf->gsf_outfile_msole_new(sink_);
  if (!root_) {
    Abandon("the compound file could not be started");
    return false;
  }
  return true;
}

int XlsCompoundFile::MakeWorkbookStream() {
  if (!root_ || stream_) return 0;
  stream_ = BoundGsf().gsf_outfile_new_child(root_, "Workbook", FALSE);
  if (!stream_) {
    error_ = "the Workbook stream could not be made";
    return 0;
  }
  return 1;
}

bool XlsCompoundFile::WriteStream(const std::uint8_t* bytes, std::size_t size) {
  return stream_ && BoundGsf().gsf_output_write(stream_, size, bytes);
}

bool XlsCompoundFile::Finish() {
  if (!stream_) {
    Abandon("closing the Workbook stream failed");
    return false;
  }
  const xls::GsfFunctions& gsf = BoundGsf();
  if (!gsf.gsf_output_close(stream_)) {
    Abandon("closing the Workbook stream failed");
    return false;
  }
  g_object_unref(stream_);
  stream_ = nullptr;
  // Closing the root writes the directory and the allocation tables and
  // closes the temporary file, which renames it over the target.
  const bool closed = gsf.gsf_output_close(AsOutput(root_));
  const GError* error = gsf.gsf_output_error(sink_);
  const bool ok = closed && !error && gsf.gsf_output_is_closed(sink_);
  error_ = ok ? std::string() : ErrorOf(error, "finishing the file failed");
  if (!gsf.gsf_output_is_closed(sink_)) {
    gsf.gsf_output_set_error(sink_, 0, "%s", error_.c_str());
    gsf.gsf_output_close(sink_);
  }
  g_object_unref(root_);
  root_ = nullptr;
  g_object_unref(sink_);
  sink_ = nullptr;
  return ok;
}

void XlsCompoundFile::Abandon(const char* why) {
  if (!sink_) return;
  const xls::GsfFunctions& gsf = BoundGsf();
  error_ = why;
  gsf.gsf_output_set_error(sink_, 0, "%s", why);
  if (stream_) {
    if (!gsf.gsf_output_is_closed(stream_)) gsf.gsf_output_close(stream_);
    g_object_unref(stream_);
    stream_ = nullptr;
  }
  if (root_) {
    if (!gsf.gsf_output_is_closed(AsOutput(root_))) gsf.gsf_output_close(AsOutput(root_));
    g_object_unref(root_);
    root_ = nullptr;
  }
  if (!gsf.gsf_output_is_closed(sink_)) gsf.gsf_output_close(sink_);
  g_object_unref(sink_);
  sink_ = nullptr;
}

void XlsCompoundFile::Close() { Abandon("closed before the workbook was saved"); }
