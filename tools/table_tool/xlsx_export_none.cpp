// ExportXlsx (tools/table_tool/xlsx_export.h) for a build without libxlsxwriter.
#include "tools/table_tool/xlsx_export.h"

std::string ExportXlsx(const GridModel&, const std::string&) { return "the xlsx command is not in this build"; }
