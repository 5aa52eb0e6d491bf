/*
 * Holds the program's one ReportServices, made at the first call.
 */
#include "reports/ReportServices.h"

namespace reports {

ReportServices& GetReportServices()
{
    static ReportServices services;
    return services;
}

} // namespace reports
