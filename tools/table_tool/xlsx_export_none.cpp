// ExportXlsx (tools/table_tool/xlsx_export.h) for a build without libxlsxwriter.
#include "tools/table_tool/xlsx_export.h"

Status ExportXlsx(const GridModel&, const std::string& path) {
  return Status::Failure(Status::Code::kOther, "the xlsx command is not in this build", "export", path);
}
